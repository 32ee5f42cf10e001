#include "editors/cEditorsServices.h"

SDate cEditorsServices::SelectDate(const SDate& StartDate, int16_t DisplayFields) {
    (void)StartDate;
    (void)DisplayFields;
    return SDate{0, 0.0f};
}

void cEditorsServices::EditBreak(const SDate& BreakDate) {
    (void)BreakDate;
}

void cEditorsServices::DisplayLog(cSplit* Split, int32_t Day, float Seconds) {
    (void)Split;
    (void)Day;
    (void)Seconds;
}

void cEditorsServices::ShowCartGroupsEditor() {
}
