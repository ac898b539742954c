// The field codecs of the built-in value types, shared by every structure registered with fields.
#include "reflection/StructureFieldCodec.h"

#include "reflection/ActualParameter.h"
#include "reflection/BuiltinValueType.h"
#include "reflection/ReflectedType.h"

namespace PlexaUnified {

StructureFieldCodec::~StructureFieldCodec() = default;
StructureFieldAccess::~StructureFieldAccess() = default;

namespace {

template <class M>
class BuiltinFieldCodec final : public StructureFieldCodec {
public:
    std::string write(const void* field) const override {
        return BuiltinValueType<M>::toText(*static_cast<const M*>(field));
    }
    bool read(void* field, const std::string& text) const override {
        try {
            *static_cast<M*>(field) = BuiltinValueType<M>::fromText(text);
            return true;
        } catch (...) {
            return false;  // a text the field's type refuses makes no parameter
        }
    }
    bool take(void* field, const FormalParameter* parameter) const override {
        const auto* actual = actualParameterCast<M>(parameter);
        if (actual == nullptr)
            return false;
        *static_cast<M*>(field) = actual->getParameterValue();
        return true;
    }
    std::shared_ptr<ReturnValue> result(const void* field) const override {
        return ReflectedType<M>::result(*static_cast<const M*>(field));
    }
};

}  // namespace

template <class M>
const StructureFieldCodec& builtinFieldCodec() {
    static const BuiltinFieldCodec<M> codec;
    return codec;
}

template const StructureFieldCodec& builtinFieldCodec<int>();
template const StructureFieldCodec& builtinFieldCodec<unsigned int>();
template const StructureFieldCodec& builtinFieldCodec<float>();
template const StructureFieldCodec& builtinFieldCodec<bool>();
template const StructureFieldCodec& builtinFieldCodec<Long>();
template const StructureFieldCodec& builtinFieldCodec<char>();
template const StructureFieldCodec& builtinFieldCodec<std::string>();
template const StructureFieldCodec& builtinFieldCodec<std::wstring>();
template const StructureFieldCodec& builtinFieldCodec<long long>();

}  // namespace PlexaUnified
