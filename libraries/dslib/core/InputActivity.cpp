#include "port/Display.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"

extern "C" void DSLIBI_SetInputActivityStatus(int active)
{
    // Before the input hub exists there is nothing to switch.
    if (!theDSLib || !theDSLib->input) return;
    if (active)
        theDSLib->input->enable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    else
        theDSLib->input->disable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
}
