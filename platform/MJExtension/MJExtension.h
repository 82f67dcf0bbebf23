#pragma once
// The JSON-to-model mapper. A model class lists its properties once, in a static
//
//     static void mj_describe(MJKeyValues<Model>& map) {
//         map.inherit<Base>();                          // a superclass's properties, when it has any
//         map.property("code", &Model::code)           // key = property name
//            .property("userId", &Model::userId, "userID")  // another JSON key (replacedKeyFromPropertyName)
//            .property("error", &Model::error);          // a nested model (std::shared_ptr<Sub>) or a list of them
//     }
//
// and is then built with mj_objectWithKeyValues<Model>(dictionary or JSON text) and written back with
// mj_keyValues(model). Reading is lenient as the package was: a missing or null member keeps the
// property's default; a number fills a text property with its decimal text, a numeric text fills a
// number property (leading digits, as the platform reads them), numbers and "true"/"yes" texts fill
// flags; a member of a kind the property cannot hold is left out. Nothing throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

template <class Model> class MJKeyValues;

namespace MJExtensionDetail {

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};
template <class T> struct IsVector : std::false_type {};
template <class T, class Allocator> struct IsVector<std::vector<T, Allocator>> : std::true_type {
    using Element = T;
};

// A JSON text is read as its object; anything else stands as it is.
PlistValue keyValuesFromJSON(const PlistValue& value);

template <class T> bool read(const PlistValue& value, T& out);
template <class T> PlistValue write(const T& value);

}  // namespace MJExtensionDetail

template <class Model> class MJKeyValues {
public:
    using Reader = std::function<void(Model&, const PlistValue&)>;
    using Writer = std::function<void(const Model&, NSDictionary&)>;

    template <class Value, class Owner>
    MJKeyValues& property(const std::string& name, Value Owner::*member, const std::string& key = {}) {
        static_assert(std::is_base_of_v<Owner, Model>, "a property of the model or one of its bases");
        std::string jsonKey = key.empty() ? name : key;
        _readers.push_back([member, jsonKey](Model& model, const PlistValue& keyValues) {
            const PlistValue& value = keyValues[jsonKey];
            if (value.isNull()) return;
            Value parsed = model.*member;
            if (MJExtensionDetail::read(value, parsed)) model.*member = std::move(parsed);
        });
        _writers.push_back([member, jsonKey](const Model& model, NSDictionary& out) {
            PlistValue value = MJExtensionDetail::write(model.*member);
            if (!value.isNull()) out[jsonKey] = std::move(value);
        });
        return *this;
    }

    // The properties a base class describes for itself.
    template <class Base> MJKeyValues& inherit() {
        static_assert(std::is_base_of_v<Base, Model>, "a base of the model");
        for (const auto& reader : MJKeyValues<Base>::of()._readers)
            _readers.push_back([reader](Model& model, const PlistValue& keyValues) { reader(model, keyValues); });
        for (const auto& writer : MJKeyValues<Base>::of()._writers)
            _writers.push_back([writer](const Model& model, NSDictionary& out) { writer(model, out); });
        return *this;
    }

    void fill(Model& model, const PlistValue& keyValues) const {
        for (const auto& reader : _readers) reader(model, keyValues);
    }
    NSDictionary keyValues(const Model& model) const {
        NSDictionary out;
        for (const auto& writer : _writers) writer(model, out);
        return out;
    }

    static const MJKeyValues& of() {
        static const MJKeyValues map = [] {
            MJKeyValues described;
            Model::mj_describe(described);
            return described;
        }();
        return map;
    }

private:
    template <class Other> friend class MJKeyValues;
    std::vector<Reader> _readers;
    std::vector<Writer> _writers;
};

// A new model filled from a dictionary or its JSON text; nil when the value is neither.
template <class Model> std::shared_ptr<Model> mj_objectWithKeyValues(const PlistValue& keyValues) {
    PlistValue object = MJExtensionDetail::keyValuesFromJSON(keyValues);
    if (!object.isDictionary()) return nullptr;
    std::shared_ptr<Model> model;
    if constexpr (std::is_base_of_v<NSObject, Model>)
        model = NSNew<Model>();
    else
        model = std::make_shared<Model>();
    MJKeyValues<Model>::of().fill(*model, object);
    return model;
}

// Fills an existing model; members the value lacks keep what the model had.
template <class Model> void mj_setKeyValues(Model& model, const PlistValue& keyValues) {
    PlistValue object = MJExtensionDetail::keyValuesFromJSON(keyValues);
    if (object.isDictionary()) MJKeyValues<Model>::of().fill(model, object);
}

// Models of every dictionary in a list (or its JSON text); other elements are left out.
template <class Model> std::vector<std::shared_ptr<Model>> mj_objectArrayWithKeyValuesArray(const PlistValue& array) {
    std::vector<std::shared_ptr<Model>> models;
    PlistValue list = MJExtensionDetail::keyValuesFromJSON(array);
    for (const auto& element : list.arrayValue())
        if (auto model = mj_objectWithKeyValues<Model>(element)) models.push_back(std::move(model));
    return models;
}

template <class Model> NSDictionary mj_keyValues(const Model& model) { return MJKeyValues<Model>::of().keyValues(model); }
template <class Model> std::string mj_JSONString(const Model& model);

// --- conversions ---------------------------------------------------------------------------------

namespace MJExtensionDetail {

bool readText(const PlistValue& value, std::string& out);
bool readInteger(const PlistValue& value, long long& out);
bool readReal(const PlistValue& value, double& out);
bool readFlag(const PlistValue& value, bool& out);
std::string JSONString(const NSDictionary& keyValues);

template <class T> bool read(const PlistValue& value, T& out) {
    if constexpr (std::is_same_v<T, PlistValue>) {
        out = value;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return readText(value, out);
    } else if constexpr (std::is_same_v<T, bool>) {
        return readFlag(value, out);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        long long number = 0;
        if (!readInteger(value, number)) return false;
        out = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double number = 0;
        if (!readReal(value, number)) return false;
        out = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_same_v<T, NSDictionary>) {
        PlistValue object = keyValuesFromJSON(value);
        if (!object.isDictionary()) return false;
        out = object.dictionaryValue();
        return true;
    } else if constexpr (std::is_same_v<T, NSArray>) {
        PlistValue list = keyValuesFromJSON(value);
        if (!list.isArray()) return false;
        out = list.arrayValue();
        return true;
    } else if constexpr (std::is_same_v<T, std::shared_ptr<NSDictionary>>) {
        // A dictionary held by reference gets one of its own; the one it held stays as it was.
        PlistValue object = keyValuesFromJSON(value);
        if (!object.isDictionary()) return false;
        out = std::make_shared<NSDictionary>(object.dictionaryValue());
        return true;
    } else if constexpr (IsSharedPtr<T>::value) {
        auto model = mj_objectWithKeyValues<typename IsSharedPtr<T>::Element>(value);
        if (!model) return false;
        out = std::move(model);
        return true;
    } else if constexpr (IsVector<T>::value) {
        using Element = typename IsVector<T>::Element;
        PlistValue list = keyValuesFromJSON(value);
        if (!list.isArray()) return false;
        T elements;
        for (const auto& item : list.arrayValue()) {
            Element element{};
            if (read(item, element)) elements.push_back(std::move(element));
        }
        out = std::move(elements);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "no conversion for this property type");
    }
}

template <class T> PlistValue write(const T& value) {
    if constexpr (std::is_same_v<T, PlistValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_floating_point_v<T> ||
                         std::is_same_v<T, NSDictionary> || std::is_same_v<T, NSArray>) {
        return PlistValue(value);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return PlistValue(static_cast<long long>(value));
    } else if constexpr (std::is_same_v<T, std::shared_ptr<NSDictionary>>) {
        return value ? PlistValue(*value) : PlistValue();
    } else if constexpr (IsSharedPtr<T>::value) {
        if (!value) return {};
        return PlistValue(mj_keyValues(*value));
    } else if constexpr (IsVector<T>::value) {
        NSArray list;
        for (const auto& element : value) {
            PlistValue item = write(element);
            if (!item.isNull()) list.push_back(std::move(item));
        }
        return PlistValue(std::move(list));
    } else {
        static_assert(sizeof(T) == 0, "no conversion for this property type");
    }
}

}  // namespace MJExtensionDetail

template <class Model> std::string mj_JSONString(const Model& model) {
    return MJExtensionDetail::JSONString(mj_keyValues(model));
}
