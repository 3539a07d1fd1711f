/*
 * Implements the Dialogs interface with Qt's message box and Qt's non-native file dialog, each run
 * application-modal through execOwnerless so the keyboard goes back to the window that had it.
 * File requests pass through choose, which fills in the last chosen folder, and run, which applies
 * the title, filters, start folder and name, then ties filter changes to followFilter so the
 * listed names and the default suffix track the chosen type. patternsOfFilter turns a filter label
 * into the patterns for that matching. After a choice the dialog is kept in m_closed and destroyed
 * on the next event-loop turn.
 */
#include "qtdialogs.h"

#include "common/modal.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace common {

namespace {

// Icon::None leaves the switch and gets NoIcon, as does any value not listed.
QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Maps the standard button that exec returned to the interface's answer codes; any other value,
// Cancel among them, becomes AnswerCancel.
int toAnswer(int button)
{
    switch (button) {
    case QMessageBox::Ok: return AnswerOk;
    case QMessageBox::Yes: return AnswerYes;
    case QMessageBox::No: return AnswerNo;
    case QMessageBox::Abort: return AnswerAbort;
    case QMessageBox::Retry: return AnswerRetry;
    case QMessageBox::Ignore: return AnswerIgnore;
    default: return AnswerCancel;
    }
}

} // namespace

QStringList patternsOfFilter(const QString &filter)
{
    // Only the last parentheses count, so a label with parentheses in its name still finds its
    // list: "Text (plain) (*.txt *.log)" gives "*.txt" and "*.log".
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    QStringList result;
    // No parentheses, or a ')' before the last '(' as in "a)(b", gives an empty list.
    if (open < 0 || close < open)
        return result;
    static const QRegularExpression separators(QStringLiteral("[ ;]"));
    // Empty pieces between repeated separators are dropped, so "(*.doc; *.docx)" gives two
    // patterns.
    for (const QString &p : filter.mid(open + 1, close - open - 1).split(separators, Qt::SkipEmptyParts))
        result.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    return result;
}

namespace {

// Matching by the label's meaning, and in a save dialog a name typed without extension completed with the
// extension of the chosen type.
void followFilter(QFileDialog &dialog, const QString &filter, bool completeSuffix)
{
    const QStringList patterns = patternsOfFilter(filter);
    // The dialog's internal file-system model is found by type; when there is one, it gets the
    // parsed patterns directly.
    if (auto *model = dialog.findChild<QFileSystemModel *>())
        model->setNameFilters(patterns);
    // Only a plain single-extension first pattern sets the suffix: "*.rtf" gives "rtf", while "*"
    // or "*.tar.*" (a second star) changes nothing and the earlier default suffix stays.
    if (completeSuffix && !patterns.isEmpty() && patterns.constFirst().startsWith(QLatin1String("*."))
        && patterns.constFirst().indexOf(QLatin1Char('*'), 1) < 0)
        dialog.setDefaultSuffix(patterns.constFirst().mid(2));
}

// Qt's own size and column widths cut the date off. Wider, with the name taking what the size, type and date
// columns leave, and the places at the left wide enough for a folder's name.
void showAllColumns(QFileDialog &dialog)
{
    // At least 820×500, capped at nine tenths of the primary screen's available area; on a
    // 1366×728 area the cap is 1229×655, so a smaller size hint ends at 820×500.
    QSize size = dialog.sizeHint().expandedTo(QSize(820, 500));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size);
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(view->font());
        // Four wide letters of slack per column keep the text clear of the header's margins.
        const int padding = metrics.horizontalAdvance(QStringLiteral("MMMM"));
        // A timestamp with a two-digit month, day, hour, minute and second, formatted the system's
        // short way, stands for the widest date the column has to show.
        const QString latest
            = QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
        QHeaderView *header = view->header();
        // With the last section no longer stretching, column 0, the name, takes whatever width the
        // three fixed columns leave.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("1,023.99 KB")) + padding);
        header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Folder 文件夹")) + padding);
        header->resizeSection(3, metrics.horizontalAdvance(latest) + padding);
    }
    // The places list gets a fifth of the width: 820 pixels give 164 and 656.
    if (auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
        splitter->setSizes({size.width() / 5, size.width() - size.width() / 5});
}

FileChoice run(QFileDialog &dialog, const FileRequest &request)
{
    // The platform's own dialog would match the patterns its own way.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    dialog.setNameFilters(request.filters);
    // An index out of range, such as -1, leaves the filter Qt selects by itself.
    if (request.selectedFilter >= 0 && request.selectedFilter < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.selectedFilter));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // The suffix follows the filter only when saving, and only if the caller asked for a default
    // suffix.
    const bool completeSuffix = dialog.acceptMode() == QFileDialog::AcceptSave && !request.defaultSuffix.isEmpty();
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, completeSuffix](const QString &filter) { followFilter(dialog, filter, completeSuffix); });
    // The connection covers later changes; this call applies the filter selected now.
    followFilter(dialog, dialog.selectedNameFilter(), completeSuffix);
    showAllColumns(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    // A rejected dialog and an accepted one with no selected file both return an empty FileChoice.
    if (execOwnerless(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The filter index is -1 when the selected label is not one of the request's filters.
    return {dialog.selectedFiles().constFirst(), int(request.filters.indexOf(dialog.selectedNameFilter()))};
}

} // namespace

int QtDialogs::message(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    // An empty caption falls back to defaultCaption() from Dialogs.
    QMessageBox box(toQt(icon), caption.isEmpty() ? defaultCaption() : caption, text);
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Escape picks Cancel in the three-button box, which toAnswer turns into AnswerCancel.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    box.setWindowModality(Qt::ApplicationModal);
    return toAnswer(execOwnerless(box));
}

FileChoice QtDialogs::openFile(const FileRequest &request)
{
    return choose(request, true);
}

FileChoice QtDialogs::saveFile(const FileRequest &request)
{
    return choose(request, false);
}

QtDialogs::QtDialogs() = default;

QtDialogs::~QtDialogs() = default;

FileChoice QtDialogs::choose(const FileRequest &request, bool opening)
{
    // A dialog whose deferred teardown has not run yet is destroyed here, before the new one
    // starts.
    m_closed.reset();
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Open and save share one dialog: each starts in the folder the other last chose.
    FileRequest r = request;
    // A directory given in the request wins over the remembered one.
    if (r.directory.isEmpty())
        r.directory = m_lastDirectory;
    FileChoice choice = run(*dialog, r);
    if (!choice.cancelled())
        m_lastDirectory = QFileInfo(choice.path).absolutePath();
    // Tearing the dialog down stops its file-system model's worker thread, which takes 10-20 ms: long
    // enough to be heard when the chosen recording starts playing. It goes once the choice is acted on.
    m_closed = std::move(dialog);
    // The timer is tied to m_lifetime, so if this object is destroyed first the lambda never runs
    // on a dead this.
    QTimer::singleShot(0, &m_lifetime, [this] { m_closed.reset(); });
    return choice;
}

} // namespace common
