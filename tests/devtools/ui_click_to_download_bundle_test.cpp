// The bundle tryer: the bundle from the application's data, else downloaded from the
// development server; a click instantiates its template under the parent.
#include "devtools/ui_click_to_download_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/log.h"
#include "support/data_folder_test.h"
#include "support/step_until.h"

namespace qemo::devtools {
namespace {

// Builds a bundle in memory and points the application's data at the folder "res", which has no
// bundle until a test puts one there. Put decides where the bundle can be found, Make creates the
// component under test and its parent object, and Errors reads the outcome from the log.
class UIClickToDownloadBundleTest : public engine::test::DataFolderTest {
 protected:
  UIClickToDownloadBundleTest() : DataFolderTest("click_to_download") {
    engine::BundleWriter writer("cards");
    // The position is not zero on purpose: a placed card found at 0, 0, 0 must have been moved
    // there.
    const std::string card = R"({"name": "Card", "position": [4, 5, 6]})";
    writer.AddAsset("Card", engine::AssetKind::Template, "Card.json", Bytes(card.begin(), card.end()));
    // An asset that exists but is no template, for the click that has to place nothing.
    writer.AddAsset("Notes", engine::AssetKind::Text, "notes.txt", Bytes{'h', 'i'});
    bundle = writer.Write();
    engine::BuiltinResources::SetFolder(temp.path() / "res");
  }
  // The folder is a setting outside the fixture, so it is put back; otherwise later tests would
  // look in this test's temporary folder.
  ~UIClickToDownloadBundleTest() override { engine::BuiltinResources::Reset(); }

  // The folders are made first because ofstream does not create them. Binary mode keeps the bytes
  // unchanged, and the temporary stream closes with the statement, so the file is complete on
  // return.
  void Put(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bundle.data()), bundle.size());
  }
  // The name and server are pasted into the JSON as they are, so they must not contain quotes or
  // backslashes. A second call points parent at the newer root.
  UIClickToDownloadBundle* Make(const std::string& name, const std::string& server = "") {
    engine::GameObject* root = engine::SceneData::Instantiate(
        ParseJson(R"({"name": "Root", "children": [{"name": "Parent"}], "components": [
            {"class": "Qemo.UIClickToDownloadBundle", "fields": {"AssetBundleName": ")" + name +
                  R"(", "FileName": "Card", "Parent": {"$ref": "Parent"}, "ServerUrl": ")" + server + R"("}}]})"),
        nullptr);
    parent = root->FindChild("Parent");
    return root->GetComponent<UIClickToDownloadBundle>();
  }
  // Counts the error lines that contain the given part. The log is not cleared, so errors from
  // earlier steps are counted too.
  size_t Errors(const std::string& part) {
    size_t count = 0;
    for (const auto& line : log.Lines()) {
      count += line.level == engine::LogLevel::Error && line.text.find(part) != std::string::npos;
    }
    return count;
  }

  Bytes bundle;
  engine::GameObject* parent = nullptr;
};

TEST_F(UIClickToDownloadBundleTest, ABundleInTheApplicationsDataLoadsAndAClickPlacesItsTemplateAtZero) {
  Put(temp.path() / "res" / "cards.bundle");
  UIClickToDownloadBundle* tryer = Make("cards.bundle");
  runtime->Step(0.1);
  // One step is enough for a bundle in the application's data. The test stops here if it is
  // missing, as the clicks below depend on it.
  ASSERT_TRUE(tryer->Bundle());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  tryer->OnClick();
  ASSERT_EQ(parent->Children().size(), 1u);
  EXPECT_EQ(parent->Children()[0]->Name(), "Card");
  EXPECT_EQ(parent->Children()[0]->LocalPosition(), (engine::Vector3{0, 0, 0}));
  // An asset the bundle lacks, or one that is no template, places nothing.
  for (const char* other : {"Missing", "Notes"}) {
    tryer->FileName = other;
    tryer->OnClick();
  }
  // Still the one card from the first click, so neither asset added a child.
  EXPECT_EQ(parent->Children().size(), 1u);
}

TEST_F(UIClickToDownloadBundleTest, WithoutItTheBundleIsDownloadedAndNothingIsPlacedBefore) {
  // The server address is the folder "server"; the component looks for the file below it under
  // download/AssetBundles.
  Put(temp.path() / "server" / "download" / "AssetBundles" / "cards.bundle");
  UIClickToDownloadBundle* tryer = Make("cards.bundle", "file://" + (temp.path() / "server").string());
  runtime->Step(0.1);
  EXPECT_EQ(Errors("no bundle \"cards.bundle\" in the application's data"), 1u);
  // The bundle has not arrived yet, so this click must do nothing, and it is not remembered
  // either: after the download a new click gives one child, not two.
  tryer->OnClick();
  EXPECT_TRUE(parent->Children().empty());
  // The download ends in some later step, so the runtime is stepped until the bundle is there.
  ASSERT_TRUE(test::StepUntil(*runtime, [&] { return tryer->Bundle() != nullptr; }));
  tryer->OnClick();
  EXPECT_EQ(parent->Children().size(), 1u);
}

TEST_F(UIClickToDownloadBundleTest, AFailedDownloadOrAPathOutOfTheFolderLoadsNothing) {
  UIClickToDownloadBundle* missing = Make("cards.bundle", "file://" + (temp.path() / "nowhere").string());
  runtime->Step(0.1);
  // Waits for the error and not for the bundle, which stays null when the download fails.
  ASSERT_TRUE(test::StepUntil(*runtime, [&] { return Errors("gave no bundle") == 1; }));
  EXPECT_FALSE(missing->Bundle());
  // Puts a real bundle exactly where "../cards.bundle" leads from "res", so the refusal below
  // comes from the path and not from a missing file.
  Put(temp.path() / "cards.bundle");
  UIClickToDownloadBundle* outside = Make("../cards.bundle");
  runtime->Step(0.1);
  EXPECT_EQ(Errors("is no plain relative path"), 1u);
  EXPECT_FALSE(outside->Bundle());
}

}  // namespace
}  // namespace qemo::devtools
