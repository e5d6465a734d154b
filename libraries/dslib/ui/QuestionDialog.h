#pragma once
// The question dialog. For now only its count of dialogs on screen, which
// script players read so that no key or touch reaches a script under a
// dialog; the dialog itself raises and lowers it.

namespace dslib {

class QuestionDialog
{
public:
    static int ms_dialogsOnScreen;
};

} // namespace dslib
