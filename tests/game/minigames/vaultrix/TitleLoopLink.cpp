// The title's headless frame loop, shared with the flow tests.
#include "../../flow/TitleLoop.cpp"
