#include "dslib/ui/QuestionDialog.h"

namespace dslib {

int QuestionDialog::ms_dialogsOnScreen = 0;

} // namespace dslib
