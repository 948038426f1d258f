#pragma once
// What `lumenstride assign` is given on its command line, checked before any camera is asked: the
// addresses with the address page's rules, the password read from its file (never from the
// command line itself).

#include "camera/AddressRanges.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lumen::cli {

struct AssignArguments {
    QString from, mask;
    QString gateway = QStringLiteral("0.0.0.0");
    std::optional<QString> dns1, dns2; // written only when given
    QString login, password;
    bool onlyUnassigned = false;
    QString csv;          // "" for no file
    int waitSeconds = 60; // how long each camera may take to come back after its restart
    // --range: ranges searched by unicast after the segments; the cameras that answer join the list.
    std::vector<camera::AddressRange> ranges;
};

// Throws ArgumentError naming the first option that breaks the address page's rules (--from,
// --mask, --from within its subnet, --gateway, --dns1, --dns2, in that order).
void checkAddresses(const AssignArguments& arguments);

// The password file's first line, without its line ending; throws ArgumentError when the file
// cannot be read. The password is never part of a message.
QString readPasswordFile(const QString& path);

} // namespace lumen::cli
