// Fonts and text on Pango.
#include "platform/gdi/gdi_object.h"

namespace plat::gdi {

struct FontCache {};

Font::Font() : Object(Kind::Font) {}
Font::~Font() = default;

}  // namespace plat::gdi
