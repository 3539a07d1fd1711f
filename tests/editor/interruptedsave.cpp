// Saves its second argument to the file its first names, and stops for good once the temporary file is
// complete, so that a test can kill a save at its worst moment.
#include "editor/transcriptfile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const editor::SaveResult result = editor::saveFileSafely(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]), [] {
        std::fputs("written\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    return result.ok() ? 0 : 1;
}
