#include "dslib/core/GlobalTable.h"
dslib::GlobalTable* theDSLib = nullptr;
