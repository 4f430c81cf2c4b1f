/*
 * Gives engine::BackgroundWork a named query for each of the two classes; the UpdateManager one
 * creates that singleton if nothing used it before.
 */
#include "update/SimulatedTimeWait.h"

#include "engine/time/BackgroundWork.h"
#include "update/UpdateManager.h"
#include "update/Zip.h"

void InstallSimulatedTimeWait() {
    using engine::BackgroundWork;
    BackgroundWork::Register("Zip", [] { return Zip::WorkInFlight(); }, BackgroundWork::Patience::Yield());
    BackgroundWork::Register(
        "UpdateManager", [] { return UpdateManager::GetInstance()->WorkPending(); }, BackgroundWork::Patience::Yield());
}
