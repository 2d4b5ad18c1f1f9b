// Reading a schema from its JSON form.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/patch_slot.h"
#include "net/wire/protobuf.h"

#define PATCH_CLASS ProtobufSchema

namespace qemo::net {

struct ProtobufSchema::Root {
  ProtobufMessageMap messages;
};

namespace {

constexpr int64_t kMaxTag = (int64_t{1} << 29) - 1;

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (;;) {
    size_t space = text.find(' ', start);
    words.push_back(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

std::optional<int64_t> IntegerOf(const JsonValue& value) {
  if (auto v = value.If<int64_t>()) return *v;
  if (auto v = value.If<int32_t>()) return *v;
  if (auto v = value.If<uint32_t>()) return *v;
  return std::nullopt;
}

ProtobufType TypeNamed(std::string_view name) {
  if (name == "uInt32") return ProtobufType::UInt32;
  if (name == "sInt32") return ProtobufType::SInt32;
  if (name == "int32") return ProtobufType::Int32;
  if (name == "float") return ProtobufType::Float;
  if (name == "double") return ProtobufType::Double;
  if (name == "string") return ProtobufType::String;
  return ProtobufType::Message;  // settled once every message is known
}

class SchemaReader {
 public:
  std::unique_ptr<ProtobufMessage> ReadMessage(std::string name, const JsonValue& value, int depth) {
    const JsonObject* object = value.ObjectRaw();
    if (!object) Fail(name, "is not an object");
    if (depth > ProtobufSchema::MAX_DEPTH) Fail(name, "nests messages too deeply");
    auto message = std::make_unique<ProtobufMessage>();
    message->name = std::move(name);
    for (const auto& [key, member] : *object) {
      if (key.find(' ') != std::string::npos) {
        ReadWrittenEntry(*message, key, member, depth);
      } else if (key == "__messages") {
        const JsonObject* nested = member.ObjectRaw();
        if (!nested) Fail(message->name, "has a \"__messages\" member that is not an object");
        for (const auto& [nestedName, nestedValue] : *nested) AddNested(*message, nestedName, nestedValue, depth);
      } else if (key == "__tags") {
        // derived from the fields
      } else if (const JsonObject* field = member.ObjectRaw()) {
        const JsonValue optionValue = field->Get("option");
        const JsonValue typeValue = field->Get("type");
        const std::string* option = optionValue.String();
        const std::string* type = typeValue.String();
        if (!option || !type) Fail(message->name, "has field \"" + key + "\" without option and type");
        AddField(*message, *option, *type, key, field->Get("tag"));
      } else {
        Fail(message->name, "has an entry \"" + key + "\" that is neither a field nor a message");
      }
    }
    return message;
  }

  // Field types name messages; resolves them now that every message exists.
  void Resolve(ProtobufMessage& message, const ProtobufMessageMap& top) {
    for (auto& field : message.fields) {
      if (field.type != ProtobufType::Message) continue;
      const ProtobufMessage* target = nullptr;
      if (auto it = message.nested.find(field.typeName); it != message.nested.end()) {
        target = it->second.get();
      } else if (auto global = top.find("message " + field.typeName); global != top.end()) {
        target = global->second.get();
      }
      field.message = target;
      if (!target) field.type = ProtobufType::Unsupported;
    }
    for (auto& [name, nested] : message.nested) Resolve(*nested, top);
  }

  [[noreturn]] static void Fail(const std::string& message, const std::string& what) {
    throw ProtobufError("protobuf schema: message \"" + message + "\" " + what);
  }

 private:
  void ReadWrittenEntry(ProtobufMessage& message, const std::string& key, const JsonValue& member, int depth) {
    auto words = SplitWords(key);
    if (words[0] == "message" && words.size() == 2) {
      AddNested(message, std::string(words[1]), member, depth);
    } else if (words.size() == 3) {
      AddField(message, words[0], words[1], words[2], member);
    } else {
      Fail(message.name, "has an entry \"" + key + "\" that is neither a field nor a message");
    }
  }

  void AddNested(ProtobufMessage& message, const std::string& name, const JsonValue& value, int depth) {
    if (name.empty() || message.nested.contains(name)) Fail(message.name, "declares message \"" + name + "\" twice");
    auto nested = ReadMessage(name, value, depth + 1);
    message.nested.emplace(name, std::move(nested));
  }

  void AddField(ProtobufMessage& message, std::string_view option, std::string_view type, std::string_view name,
                const JsonValue& tagValue) {
    ProtobufField field;
    field.name = std::string(name);
    if (option == "required") {
      field.rule = ProtobufRule::Required;
    } else if (option == "optional") {
      field.rule = ProtobufRule::Optional;
    } else if (option == "repeated") {
      field.rule = ProtobufRule::Repeated;
    } else {
      Fail(message.name, "has field \"" + field.name + "\" with unknown option \"" + std::string(option) + "\"");
    }
    auto tag = IntegerOf(tagValue);
    if (!tag || *tag < 1 || *tag > kMaxTag) Fail(message.name, "has field \"" + field.name + "\" without a valid tag");
    field.tag = static_cast<uint32_t>(*tag);
    field.typeName = std::string(type);
    field.type = TypeNamed(type);
    if (type.empty() || name.empty()) Fail(message.name, "has a field without name or type");
    for (const auto& other : message.fields) {
      if (other.name == field.name) Fail(message.name, "declares field \"" + field.name + "\" twice");
      if (other.tag == field.tag) Fail(message.name, "uses tag " + std::to_string(field.tag) + " twice");
    }
    message.fields.push_back(std::move(field));
  }
};

}  // namespace

ProtobufSchema::ProtobufSchema() : root_(std::make_shared<const Root>()) {}

ProtobufSchema::ProtobufSchema(std::shared_ptr<const Root> root) : root_(std::move(root)) {}

ProtobufSchema ProtobufSchema::FromJson(const JsonObjectPtr& protos) {
  PATCHABLE_STATIC(FromJson, protos);
  auto root = std::make_shared<Root>();
  if (!protos) return ProtobufSchema(std::move(root));
  SchemaReader reader;
  for (const auto& [name, value] : *protos) {
    root->messages.emplace(name, reader.ReadMessage(name, value, 0));
  }
  for (auto& [name, message] : root->messages) reader.Resolve(*message, root->messages);
  return ProtobufSchema(std::move(root));
}

bool ProtobufSchema::Contains(std::string_view name) const {
  PATCHABLE(Contains, name);
  return root_->messages.find(name) != root_->messages.end();
}

bool ProtobufSchema::empty() const {
  PATCHABLE(empty);
  return root_->messages.empty();
}

const ProtobufMessage* ProtobufSchema::Find(std::string_view name) const {
  PATCHABLE(Find, name);
  auto it = root_->messages.find(name);
  return it == root_->messages.end() ? nullptr : it->second.get();
}

}  // namespace qemo::net
