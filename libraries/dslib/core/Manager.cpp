#include "dslib/core/Manager.h"

namespace dslib {

Manager::~Manager() = default;

} // namespace dslib
