/*
 * Fetches the version feed at start-up and keeps it in check.startupFeed. When the feed has
 * FeedPieceLimit pieces and its version, piece 2, differs from CurrentVersion, it asks yes or no
 * and on yes opens the download address.
 */
#include "updatecheck.h"

#include "common/dialogs.h"
#include "update/addresses.h"

namespace update {

void checkForUpdateAtStartup(const UpdateCheck &check)
{
    const QByteArray page = check.fetchPage ? check.fetchPage(check.feedAddress) : QByteArray();
    check.startupFeed = splitFeed(pageText(page));
    // A short or failed feed ends the check silently.
    if (check.startupFeed.size() < FeedPieceLimit)
        return;
    const QByteArray version = check.startupFeed.at(2);
    if (version == CurrentVersion || !check.dialogs)
        return;
    const int answer
        = check.dialogs->message(QStringLiteral("发现新版本：") + displayText(version) + QStringLiteral("  是否下载？"),
            QStringLiteral("软件更新提示"), common::Buttons::YesNo, common::Icon::Information);
    if (answer == common::AnswerYes)
        openAddress(check.link, downloadAddress(check.startupFeed), check.openUrl);
}

} // namespace update
