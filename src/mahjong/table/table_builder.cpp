/*
 * Creates the table's object tree and connects the component references that scene data would
 * otherwise supply. Build makes the tile factory first, then the view with one wall segment, seat
 * and discard area per turn of its loop, and the dice last. All objects go into the current
 * runtime, so one must be running before any of the builders is called. Local positions are
 * relative to the parent, which lets one layout serve all four seats by rotation.
 */
#include "mahjong/table/table_builder.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "core/patch_slot.h"
#include "engine/render/mesh_filter.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS TableBuilder

namespace qemo::mahjong {

using engine::GameObject;
using engine::Runtime;
using engine::Vector3;

namespace {

Runtime& CurrentRuntime() {
  Runtime* runtime = Runtime::Current();
  // Thrown at the first object a builder asks for, before anything is created.
  if (!runtime) throw std::logic_error("the table is built in a running runtime");
  return *runtime;
}

bool IsTileCode(int32_t code) {
  if (code == 0) return true;
  try {
    // The Card constructor decides: the code becomes an id by adding a zero digit, so 11 is tried
    // as 110, and invalid_argument means no such tile. Code 0 is accepted above without asking it.
    Card card(code * 10);
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

GameObject* Child(GameObject* parent, const char* name) { return CurrentRuntime().CreateObject(name, parent); }

}  // namespace

MahjongCreater* TableBuilder::BuildFactory(GameObject* parent) {
  PATCHABLE_STATIC(BuildFactory, parent);
  GameObject* factory = Child(parent, "MahjongCreater");
  // Kept inactive until the templates and the component are in place. The registry fills on
  // enabling, so activating earlier would let it miss children.
  factory->SetActive(false);
  for (int32_t code = 0; code < 100; ++code) {
    if (!IsTileCode(code)) continue;
    GameObject* model = Child(factory, (std::string(MahjongCreater::kKeyPrefix) + std::to_string(code)).c_str());
    auto mesh = std::make_shared<engine::Mesh>();
    // The mesh takes the template's full name, prefix and code. Each template gets a mesh of its
    // own, so changing one leaves the others alone.
    mesh->name = model->Name();
    mesh->uv.resize(kTemplateVertices);
    model->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    model->SetActive(false);
  }
  auto* creater = factory->AddComponent<MahjongCreater>();
  factory->SetActive(true);
  return creater;
}

DiceController* TableBuilder::BuildDice(GameObject* parent) {
  PATCHABLE_STATIC(BuildDice, parent);
  GameObject* dices = Child(parent, "Dices");
  auto* animator = dices->AddComponent<engine::Animator>();
  GameObject* dice1 = Child(dices, "Dice_1");
  GameObject* dice2 = Child(dices, "Dice_2");
  dice2->SetLocalPosition({0.02f, 0, 0});
  // Hidden before the controller is added, so it is not active while its references are still
  // empty. Nothing here shows the dice again; they are returned hidden.
  dices->SetActive(false);
  auto* controller = dices->AddComponent<DiceController>();
  controller->Dice_1 = dice1;
  controller->Dice_2 = dice2;
  controller->Dices = animator;
  return controller;
}

TableBuilder::Table TableBuilder::Build(GameObject* parent) {
  PATCHABLE_STATIC(Build, parent);
  Table table;
  // Comes first because the wall tiles below are made through MahjongCreater.
  table.factory = BuildFactory(parent);
  GameObject* root = Child(parent, "TableView");
  auto* view = root->AddComponent<MahjongTableView>();
  table.view = view;
  view->Center = Child(root, "Center");
  GameObject* groove = Child(root, "Groove");
  view->Groove = groove;
  GameObject* buoy = Child(root, "Buoy");
  // TableDump takes off the same height of 2.5 to find the point under the marker, so the two must
  // change together.
  buoy->SetLocalPosition({0, 2.5f, 0});
  view->Buoy = buoy;
  GameObject* outAreas = Child(root, "OutAreas");
  outAreas->SetLocalPosition({0, 0.015f, 0.024f});
  // One index serves the segment, the seat and the discard area, and the lists are filled in this
  // order, so position i in each is seat i. The turn is -90 degrees per seat: 0, -90, -180, -270.
  for (int32_t i = 0; i < MahjongTableView::kSeats; ++i) {
    const std::string index = std::to_string(i);
    // The segments and areas turn with their seat around the table.
    const Vector3 facing{0, -90.0f * static_cast<float>(i), 0};

    GameObject* segment = Child(groove, ("MahjongGrid_" + index).c_str());
    segment->SetLocalEulerAngles(facing);
    auto* grid = segment->AddComponent<MahjongGrid>();
    GameObject* container = Child(segment, "Container");
    container->SetLocalPosition({0, 0, 0.01f});
    grid->Container = container;
    // Two tiles make a stack: k / 2 picks the stack and k % 2 the level. Tiles 0 and 1 lie at x
    // 0.224, tiles 2 and 3 at 0.196. The first 34 end at -0.224, centred on the container, and the
    // last two stand beyond them at -0.252.
    for (int32_t k = 0; k < kPoolSize; ++k) {
      MahjongView* tile = MahjongCreater::CreateMahjongView(Card(0), container, MahjongView::MjState::Back, "");
      // Until the wall's length is known the pool stands as a full wall of 34.
      if (tile) tile->gameObject()->SetLocalPosition({0.224f - 0.028f * static_cast<float>(k / 2), 0.02f * static_cast<float>(k % 2), 0});
    }
    view->MahjongGrids.push_back({grid});

    GameObject* seatObject = Child(root, ("Player_" + index).c_str());
    seatObject->SetLocalEulerAngles(facing);
    auto* seat = seatObject->AddComponent<MahjongHandContainer>();
    seat->IsMe = i == 0;
    GameObject* hand = Child(seatObject, "HandArea");
    seat->HandArea = hand;
    // Only the viewer's hand is tilted and gets a listener and a show area; for the other seats
    // ShowArea stays unset.
    if (seat->IsMe) {
      hand->SetLocalEulerAngles({20, 180, 0});
      hand->AddComponent<SelectObjectListener>();
      seat->ShowArea = Child(seatObject, "ShowArea");
    }
    GameObject* outArea = Child(outAreas, ("OutArea_" + index).c_str());
    outArea->SetLocalEulerAngles(facing);
    GameObject* lightning = Child(outArea, "Effect");
    auto* discards = outArea->AddComponent<MahjongOutArea>();
    discards->Effect = lightning;
    seat->OutArea = discards;
    GameObject* actionArea = Child(seatObject, "ActionArea");
    actionArea->SetLocalPosition({0.1f, 0, 0.05f});
    seat->ActionArea = actionArea->AddComponent<MahjongActionArea>();
    GameObject* huArea = Child(seatObject, "HuArea");
    huArea->SetLocalPosition({-0.2f, 0, 0.05f});
    GameObject* effect = Child(huArea, "Effect");
    effect->AddComponent<engine::Animator>();
    auto* wins = huArea->AddComponent<MahjongHuArea>();
    wins->Effect = effect;
    seat->HuArea = wins;
    view->Players.push_back({seat});
  }
  table.dice = BuildDice(parent);
  return table;
}

}  // namespace qemo::mahjong
