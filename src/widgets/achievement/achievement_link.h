#pragma once

// The achievements web page of the player: the base address from the settings document,
// "?lang=tw&jwt=" and the player's signed achievement token. The token is only ever placed in
// the address; it is neither shown nor logged.

#include <QCoro/QCoroTask>
#include <QString>

#include "service/all_services.h"

namespace fluzz {

QString achievementPageAddress(const QString& baseAddress, const QString& token);
// Fetches the token and builds the address (fails when the token cannot be fetched).
QCoro::Task<QString> fetchAchievementPageAddress(AllServices& services = AllServices::instance());
// Opens the page in the browser; fails with "Could not launch " + the address.
QCoro::Task<> openAchievementPage(AllServices& services = AllServices::instance());

}  // namespace fluzz
