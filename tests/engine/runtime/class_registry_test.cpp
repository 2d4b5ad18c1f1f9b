/*
 * Registers a small family of classes under text names and checks what can be done with them
 * through those names alone: look up bases, read and write fields as JSON, call methods and add
 * components. Each Bind lists what its class exposes, and lookups on a derived class continue into
 * its registered base. Registration happens once, ahead of the tests, so they all share the same
 * ClassInfo objects and a test must not leave the registry changed. Awake leaves a note in the
 * journal, which Take() reads and empties.
 */
#include <stdexcept>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/messages.h"
#include "support/engine_test_util.h"
#include "support/types_environment.h"

namespace qemo::engine::test {

// The field fed is left out of Bind on purpose for the tests: C++ code can read it, but FindField
// does not find it.
class Animal : public Component {
 public:
  std::string name;
  int fed = 0;
  virtual std::string Speak() const { return "..."; }
  void Feed(int amount) { fed += amount; }
  void Feed() { fed += 1; }

  // Feed is overloaded, so each cast picks the member function to bind; without it the address
  // would be ambiguous. Both are stored under one name and told apart by their parameter count.
  static void Bind(ClassBinder<Animal>& c) {
    c.Field("name", &Animal::name)
        .Method("Speak", &Animal::Speak)
        .Method("Feed", static_cast<void (Animal::*)(int)>(&Animal::Feed))
        .Method("Feed", static_cast<void (Animal::*)()>(&Animal::Feed));
  }

 protected:
  void Awake() override { Note("Animal.Awake"); }
};

// Overrides Speak without binding it again, so a call by name has to go through the entry of the
// base class.
class Dog : public Animal {
 public:
  double weight = 0;
  bool good = true;
  std::string Speak() const override { return "woof"; }
  static void Bind(ClassBinder<Dog>& c) {
    // The label is computed by two functions instead of a member pointer. The marks they add
    // differ, which shows which one ran: setting "Max" stores "Max?" in name, while reading the
    // name "Rex" gives "Rex!".
    c.Field("weight", &Dog::weight)
        .Field("good", &Dog::good)
        .Field("label", [](const Dog& d) { return d.name + "!"; },
               [](Dog& d, const JsonValue& v) { d.name = FromJson<std::string>(v) + "?"; });
  }
};

// Not a component, so it cannot be added to an object.
class Kennel : public Object {};

// The variable exists for its initialiser, which hands over the registrations during static
// initialisation, hence maybe_unused.
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(Animal, Component, "Test.Animal");
  ENGINE_CLASS(Dog, Animal, "Test.Dog");
  ENGINE_CLASS(Kennel, Object, "Test.Kennel");
});

namespace {

using ClassRegistryTest = EngineTest;

TEST_F(ClassRegistryTest, ClassesAreFoundByNameWithTheirBases) {
  const ClassInfo* dog = ClassRegistry::Find("Test.Dog");
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(dog->ShortName(), "Dog");
  EXPECT_EQ(dog->BaseName(), "Test.Animal");
  const ClassInfo* animal = ClassRegistry::Find("Test.Animal");
  ASSERT_NE(animal, nullptr);
  EXPECT_EQ(dog->Base(), animal);
  EXPECT_EQ(animal->Base(), nullptr) << "Component itself is not registered";
  EXPECT_TRUE(dog->IsA("Test.Animal"));
  EXPECT_FALSE(animal->IsA("Test.Dog"));
  EXPECT_EQ(ClassRegistry::Find("Test.Cat"), nullptr);
}

// A method is matched by name and parameter count together, so Speak with one parameter is not
// found although Speak exists. The search goes from a class to its bases and not the other way:
// Animal does not see weight.
TEST_F(ClassRegistryTest, FieldsAndMethodsAreFoundThroughBaseClasses) {
  const ClassInfo* dog = ClassRegistry::Find("Test.Dog");
  ASSERT_NE(dog, nullptr);
  struct FieldCase {
    const char* field;
    bool found;
  };
  for (FieldCase c : {FieldCase{"name", true}, FieldCase{"weight", true}, FieldCase{"label", true},
                      FieldCase{"fed", false}}) {
    EXPECT_EQ(dog->FindField(c.field) != nullptr, c.found) << c.field;
  }
  struct MethodCase {
    const char* method;
    int parameters;
    bool found;
  };
  for (MethodCase c : {MethodCase{"Speak", 0, true}, MethodCase{"Speak", 1, false}, MethodCase{"Feed", 0, true},
                       MethodCase{"Feed", 1, true}, MethodCase{"Bark", 0, false}}) {
    EXPECT_EQ(dog->FindMethod(c.method, c.parameters) != nullptr, c.found) << c.method << "/" << c.parameters;
  }
  const ClassInfo* animal = ClassRegistry::Find("Test.Animal");
  ASSERT_NE(animal, nullptr);
  EXPECT_EQ(animal->FindField("weight"), nullptr);
}

TEST_F(ClassRegistryTest, FieldsReadAndWriteJson) {
  auto* dog = runtime.CreateObject("rex")->AddComponent<Dog>();
  const ClassInfo* info = ClassRegistry::Of(*dog);
  ASSERT_NE(info, nullptr);
  for (const char* field : {"name", "weight", "good", "label"}) ASSERT_NE(info->FindField(field), nullptr) << field;
  info->FindField("name")->set(*dog, "Rex");
  // An integer is accepted for a double field and reads back as 12.0.
  info->FindField("weight")->set(*dog, int64_t{12});
  info->FindField("good")->set(*dog, false);
  EXPECT_EQ(dog->name, "Rex");
  EXPECT_EQ(dog->weight, 12.0);
  EXPECT_FALSE(dog->good);
  EXPECT_EQ(info->FindField("name")->get(*dog), JsonValue("Rex"));
  EXPECT_EQ(info->FindField("weight")->get(*dog), JsonValue(12.0));
  EXPECT_EQ(info->FindField("label")->get(*dog), JsonValue("Rex!"));
  info->FindField("label")->set(*dog, "Max");
  EXPECT_EQ(dog->name, "Max?");
  // JSON null empties a string field instead of throwing.
  info->FindField("name")->set(*dog, nullptr);
  EXPECT_EQ(dog->name, "");
  EXPECT_THROW(info->FindField("weight")->set(*dog, "heavy"), std::invalid_argument);
  // Numbers are not taken as truth values, so even 1 is refused for a bool.
  EXPECT_THROW(info->FindField("good")->set(*dog, 1), std::invalid_argument);
}

TEST_F(ClassRegistryTest, MethodsAreCalledByNameWithVirtualDispatch) {
  auto* dog = runtime.CreateObject("rex")->AddComponent<Dog>();
  const ClassInfo* info = ClassRegistry::Of(*dog);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->FindMethod("Speak", 0), nullptr);
  ASSERT_NE(info->FindMethod("Feed", 1), nullptr);
  // The entry holds a pointer to Animal::Speak, but calling a virtual function through a member
  // pointer still reaches the override in Dog.
  const Argument spoken = info->FindMethod("Speak", 0)->invoke(*dog, {});
  ASSERT_NE(spoken.Json(), nullptr);
  EXPECT_EQ(*spoken.Json(), JsonValue("woof"));
  info->FindMethod("Feed", 1)->invoke(*dog, 3);
  // With no argument the overload without parameters is chosen, so fed goes from 3 to 4.
  EXPECT_TRUE(CallMethod(*dog, "Feed"));
  EXPECT_EQ(dog->fed, 4);
  EXPECT_THROW(info->FindMethod("Feed", 1)->invoke(*dog, "lots"), std::invalid_argument);
  // A fraction is refused for an int parameter rather than cut down to 2.
  EXPECT_THROW(info->FindMethod("Feed", 1)->invoke(*dog, 2.5), std::invalid_argument);
}

TEST_F(ClassRegistryTest, ComponentsAreAddedByClassName) {
  GameObject* o = runtime.CreateObject("o");
  Component* added = o->AddComponent("Test.Dog");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(o->GetComponent<Dog>(), added);
  EXPECT_EQ(o->GetComponent<Animal>(), added);
  EXPECT_EQ(Take(), "Animal.Awake");
  EXPECT_EQ(o->AddComponent("Test.Cat"), nullptr);
  // Kennel is registered, so the name is found; it is refused for not being a component, with a
  // message of its own. Both failures return null and leave the object's component list as it was.
  EXPECT_EQ(o->AddComponent("Test.Kennel"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "no class named \"Test.Cat\""), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "\"Test.Kennel\" is not a component"), 1u);
  EXPECT_EQ(o->Components().size(), 1u);
}

TEST_F(ClassRegistryTest, TheSameRegistrationAgainIsSilentAndAnyOtherSecondOneIsRefused) {
  const ClassInfo* dog = ClassRegistry::Find("Test.Dog");
  ASSERT_NE(dog, nullptr);
  const size_t fields = dog->Fields().size();
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_TRUE((ClassRegistry::Register<Dog, Animal>("Test.Dog")));
  EXPECT_EQ(log.Count(LogLevel::Error, "registered twice"), 0u);
  EXPECT_EQ(dog->Fields().size(), fields) << "bound once";
  // Class, name and base must all match the first registration. Each of these calls changes one of
  // them, returns false, logs one error and leaves the existing entry in place.
  EXPECT_FALSE((ClassRegistry::Register<Kennel, Object>("Test.Dog")));    // another class under the name
  EXPECT_FALSE((ClassRegistry::Register<Dog, Animal>("Test.OtherDog")));  // the class under another name
  EXPECT_FALSE((ClassRegistry::Register<Dog, Component>("Test.Dog")));    // the class with another base
  EXPECT_EQ(log.Count(LogLevel::Error, "registered twice"), 3u);
  EXPECT_EQ(ClassRegistry::Find("Test.OtherDog"), nullptr);
  EXPECT_EQ(ClassRegistry::Find("Test.Dog"), dog);
}

TEST_F(ClassRegistryTest, ObjectsAreDescribedByTheirRegisteredName) {
  GameObject* parent = runtime.CreateObject("UI Root");
  auto* dog = runtime.CreateObject("rex", parent)->AddComponent<Dog>();
  EXPECT_EQ(dog->Describe(), "Test.Dog on 'UI Root/rex'");
  // Recorder has no registered name here, so the description falls back to its full C++ type name.
  EXPECT_EQ(runtime.CreateObject("plain")->AddComponent<Recorder>()->Describe(),
            "qemo::engine::test::Recorder on 'plain'");
}

}  // namespace
}  // namespace qemo::engine::test
