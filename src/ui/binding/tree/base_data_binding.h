// The binding tree's visual bindings: each names a key path into the data of its
// DataSource (segments split by '/', numbers indexing arrays, "[i]" for the index of the
// enclosing array item) and shows the value found there. Set-up (when the component
// first comes to life) finds the source and subscribes to its change event; teardown
// (when it is destroyed) unsubscribes.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class ArrayItemDataBinding;
class DataSource;

class BaseDataBinding : public engine::Component {
 public:
  ~BaseDataBinding() override;
  static void Bind(engine::ClassBinder<BaseDataBinding>& c);

  // The key actually read: an array item on the own object gives its element's key;
  // otherwise a key with "[i]" is the parent array item's key followed by the text after
  // the last "[i]" (unchanged without a parent item); any other key as it is.
  std::string FinalKey();
  // The source's change handler: refreshes.
  virtual void Source_OnDataChenged();
  // Shows the value at FinalKey; nothing in the base.
  virtual void RefreshData();
  // Local scale one or zero.
  virtual void SetVisible(bool visible);
  // Design time: "None", then the key paths of the nearest source's sample data that the
  // binding's kind can show.
  virtual std::vector<std::string> GetKeys();
  // Design time: the picked key becomes Key unless it is "None".
  void ChangeKey();

  DataSource* Source() const;
  ArrayItemDataBinding* OwnItem() const;

  std::string Key;
  JsonValue CurData;
  // Design-time picks.
  std::string mSelectKey = "None";
  std::vector<std::string> list;

 protected:
  void Awake() override;
  void OnDestroy() override;
  // Run once at start-up and at destruction; subclasses that extend them run these first.
  virtual void SetUp();
  virtual void TearDown();
  virtual JsonKeyType KeyFilter() const { return JsonKeyType::ObjectOnly; }
  // The value at FinalKey in the source's data; null without a source or data.
  JsonValue ReadValue();
  // The source has data.
  bool HasData() const;
  // The nearest array item on the parent object or above, kept once found.
  ArrayItemDataBinding* ParentItem();

  engine::Handle<DataSource> dataSource;
  engine::Handle<ArrayItemDataBinding> ownItem;

 private:
  engine::Handle<ArrayItemDataBinding> parentItem;
  bool setUp = false;
};

// The key rules the bindings share.
class BindingKeys {
 public:
  static constexpr const char* ITEM = "[i]";
  static constexpr const char* NONE = "None";

  // A key without "[i]" unchanged; else the item's FinalKey followed by the text after the
  // key's last "[i]"; unchanged without an item.
  static std::string Resolve(const std::string& key, ArrayItemDataBinding* item);
  // The nearest array item from that object upward; null for none.
  static ArrayItemDataBinding* FindItemFrom(const engine::GameObject* object);
  // Design time: "None" and the paths of the sample data of the nearest source from that
  // object upward, by the filter.
  static std::vector<std::string> SampleKeys(const engine::GameObject* from, JsonKeyType filter);
};

}  // namespace qemo
