#include "game/minigames/MachineLines.h"

namespace game {

const char* const KLOMPER_FAILED_LAL[3] = {"Global_Klom_ThisIsTough", "Global_Klom_NextTime",
                                           "Global_Klom_SoMuchToLearn"};
const char* const NUBBO_ENCOURAGE_VO[3] = {"Global_Nubbo_NextTime_1", "Global_Nubbo_NextTime_2",
                                           "Global_Nubbo_NextTime_3"};

} // namespace game
