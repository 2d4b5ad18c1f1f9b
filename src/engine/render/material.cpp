/*
 * Counts materials as they are constructed and destroyed, and copies them on request.
 */
#include "engine/render/material.h"

#include <utility>

namespace qemo::engine {

namespace {
int live = 0;
}  // namespace

Material::Material(std::string name) : name_(std::move(name)) { ++live; }

// Must raise the count as well, since the destructor lowers it for copies too.
Material::Material(const Material& other) : name_(other.name_), renderQueue_(other.renderQueue_) { ++live; }

Material::~Material() { --live; }

MaterialPtr Material::Copy(const MaterialPtr& from) { return from ? std::make_shared<Material>(*from) : nullptr; }

int Material::LiveCount() { return live; }

}  // namespace qemo::engine
