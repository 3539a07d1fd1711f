#pragma once

#include "common/announcer.h"

#include <QStringList>

namespace testing {

// Keeps what the program would have said to a screen reader.
class RecordingAnnouncer final : public common::Announcer
{
public:
    void announce(const QString &text) override { said.append(text); }

    QStringList said;
};

} // namespace testing
