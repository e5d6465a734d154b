// The title loop fixture of the flow tests, built into this program too.
#include "../flow/TitleLoop.cpp"
