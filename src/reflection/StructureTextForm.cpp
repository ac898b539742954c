// The generated text form of structures registered with fields.
#include "reflection/StructureTextForm.h"
#include "reflection/StructureTextFields.h"

#include <utility>

#include "framework/PluginRegistration.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/FieldText.h"
#include "reflection/FormalParameter.h"
#include "reflection/ReflectedType.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypeCatalogue.h"

namespace PlexaUnified {

// A value made by the structure's `create`, deleted by its `destroy`.
struct StructureTextForm::Value {
    explicit Value(const Makers& of) : makers(of), pointer(of.create()) {}
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { makers.destroy(pointer); }
    const Makers& makers;
    void* pointer;
};

StructureTextForm::StructureTextForm(std::string typeName, std::vector<StructureFieldType> fields,
                                     std::vector<Field> codecs, Makers makers)
    : typeName_(std::move(typeName)),
      fields_(std::move(fields)),
      codecs_(std::move(codecs)),
      makers_(makers) {}

std::string StructureTextForm::write(const void* value) const {
    std::vector<std::string> pieces;
    pieces.reserve(codecs_.size());
    for (const auto& codec : codecs_)
        pieces.push_back(codec.codec->write(codec.access->of(value)));
    return FieldText::join(pieces, ',');
}

bool StructureTextForm::read(const std::string& text, void* value) const {
    auto pieces = FieldText::split(text, ',');
    if (!pieces || pieces->size() != codecs_.size())
        return false;
    for (std::size_t i = 0; i < codecs_.size(); ++i)
        if (!codecs_[i].codec->read(codecs_[i].access->of(value), (*pieces)[i]))
            return false;
    return true;
}

std::shared_ptr<FormalParameter> StructureTextForm::parameterOf(const std::string& text) const {
    Value value(makers_);
    if (!read(text, value.pointer))
        return nullptr;
    return makers_.parameter(value.pointer);
}

std::shared_ptr<FormalParameter> StructureTextForm::listParameterOf(const std::string& text) const {
    std::vector<std::unique_ptr<Value>> values;
    if (!text.empty()) {
        auto elements = FieldText::split(text, ';', false);
        if (!elements)
            return nullptr;
        for (const std::string& element : *elements) {
            values.push_back(std::make_unique<Value>(makers_));
            if (!read(element, values.back()->pointer))
                return nullptr;
        }
    }
    std::vector<const void*> pointers;
    pointers.reserve(values.size());
    for (const auto& value : values)
        pointers.push_back(value->pointer);
    return makers_.list(pointers);
}

std::shared_ptr<FormalParameter> StructureTextForm::fromFields(
    const std::vector<std::shared_ptr<FormalParameter>>& values) const {
    if (values.size() != codecs_.size())
        return nullptr;
    Value value(makers_);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!codecs_[i].codec->take(codecs_[i].access->of(value.pointer), values[i].get()))
            return nullptr;
    return makers_.parameter(value.pointer);
}

void StructureTextForm::register_(const std::shared_ptr<const StructureTextForm>& form) {
    if (!form)
        return;
    // Through PluginRegistration, so a plug-in's registrations take effect all or nothing.
    PluginRegistration::perform([form] {
        ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
            form->typeName_, [form](std::string text) { return form->parameterOf(text); });
    });
    PluginRegistration::perform([form] {
        ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(
            form->typeName_, [form](std::string text) { return form->listParameterOf(text); });
    });
    auto layout = std::make_shared<StructureLayout>();
    layout->typeName = form->typeName_;
    layout->fields = form->fields_;
    layout->fromFields = [form](const std::vector<std::shared_ptr<FormalParameter>>& values) {
        return form->fromFields(values);
    };
    PluginRegistration::perform([layout] { TypeCatalogue::setStructureLayout(layout); });
}

std::string structureTextOf(const StructureTextForm& form, const void* value) {
    return form.write(value);
}

struct StructureTextFields::Data {
    std::vector<StructureFieldType> layout;
    std::vector<StructureTextForm::Field> fields;
    bool textless = false;
};

StructureTextFields::StructureTextFields() : data_(std::make_unique<Data>()) {}

StructureTextFields::~StructureTextFields() = default;

void StructureTextFields::add(std::string name, std::string type, const StructureFieldCodec* codec,
                              std::shared_ptr<const StructureFieldAccess> access) {
    data_->layout.push_back({std::move(name), std::move(type)});
    if (codec == nullptr || !access) {
        data_->textless = true;
        return;
    }
    data_->fields.push_back({codec, std::move(access)});
}

std::shared_ptr<const StructureTextForm> StructureTextFields::registerForm(
    std::string typeName, StructureValueMakers makers) const {
    if (data_->textless || data_->fields.empty())
        return nullptr;
    auto form = std::make_shared<const StructureTextForm>(std::move(typeName), data_->layout,
                                                          data_->fields, makers);
    StructureTextForm::register_(form);
    return form;
}

}  // namespace PlexaUnified
