// Makes the object of a kind for the parser.
#pragma once

#include <memory>

#include "skin/skin_object.h"

// Owner layout and skin line as the parser gives them; touchOnly for ";TOUCH". None when out of
// memory.
std::unique_ptr<CSkinObject> CreateSkinObject(int kind, CSkinLayout* owner, int skinLine, bool touchOnly);
