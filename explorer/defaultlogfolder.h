#pragma once

#include <QString>

// The folder where the maker's other application writes its logs: "KVD systems/Logs/ORLU/"
// inside the user's application-data folder (APPDATA when set, else the XDG data folder).
// Built afresh at every call, so a changed environment is seen; always ends in "/".
QString defaultLogFolder();
