/*
 * Defines the shared tables of three voice lines in one place, so code that includes the header
 * refers to the same arrays, not copies.
 */
#include "game/minigames/MachineLines.h"
#include <vo/Lines.h>

namespace game {

const vo::VoiceLine<vo::voice::Klom> KLOMPER_FAILED_LAL[3] = {vo::Global_Klom_ThisIsTough, vo::Global_Klom_NextTime,
                                                              vo::Global_Klom_SoMuchToLearn};
const vo::VoiceLine<vo::voice::Nubbo> NUBBO_ENCOURAGE_VO[3] = {vo::Global_Nubbo_NextTime_1, vo::Global_Nubbo_NextTime_2,
                                                               vo::Global_Nubbo_NextTime_3};

} // namespace game
