// A named, typed argument slot of a reflected call.
#include "reflection/FormalParameter.h"

namespace PlexaUnified {

FormalParameter::FormalParameter(const std::string& type, const std::string& name)
    : type_(type), name_(name) {}

FormalParameter::~FormalParameter() = default;

std::string FormalParameter::getParameterType() const {
    return type_;
}

std::string FormalParameter::getParameterName() const {
    return name_;
}

}  // namespace PlexaUnified
