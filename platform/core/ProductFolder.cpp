/*
 * Returns DGX_PRODUCT_FOLDER, which must be defined when this is compiled.
 */
#include "core/ProductFolder.h"

namespace pf {

const char* ProductFolder() { return DGX_PRODUCT_FOLDER; }

}  // namespace pf
