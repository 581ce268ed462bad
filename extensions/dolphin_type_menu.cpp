// Dolphin's typeclip entries: a file item action plugin, which Dolphin
// (KF5 or KF6 KIO, one source for both) loads into its own process and
// asks for the actions of each context menu. The entries are the ones
// `tracker integrate` wrote for the file managers' extensions, read by
// type_menu.c. A chosen entry starts tracker detached, its standard input
// a memory file holding the selection's paths, each ending in a NUL: no
// path goes into an argument list, Dolphin never waits for tracker nor
// writes to it (a tracker that ends early cannot stop or hang it), and
// nothing is added to the recent documents, which KIO does for the files
// handed to a service menu's command.

// GLib's headers first: Qt's "signals" keyword would change what they
// declare.
#include "type_menu.h"

#include <sys/mman.h>
#include <unistd.h>

#include <memory>

#include <KAbstractFileItemActionPlugin>
#include <KFileItem>
#include <KFileItemListProperties>
#include <KPluginFactory>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

namespace
{

const char kManager[] = "dolphin";

using entry_pointer =
    std::shared_ptr<typeclip_menu_entry>; // a copy, for the action's life

// A memory file holding bytes, read from its start by whoever opens it
// again through /proc/self/fd; -1 when it cannot be made.
int memory_file(const QByteArray& bytes)
{
	int fd = memfd_create("typeclip-selection", MFD_CLOEXEC);
	if (fd < 0)
		return -1;
	for (qsizetype done = 0; done < bytes.size();) {
		ssize_t wrote =
		    write(fd, bytes.constData() + done, bytes.size() - done);
		if (wrote <= 0) {
			close(fd);
			return -1;
		}
		done += wrote;
	}
	return fd;
}

// Start entry's tracker on selection (its paths, each ending in a NUL),
// with folder as the window's folder, or "undo --notify" for the undo
// entry; without waiting for it. Its output goes nowhere, its errors to
// Dolphin's (the session's log).
void run_entry(const typeclip_menu_entry& entry, const QByteArray& selection,
               const QString& folder)
{
	QProcess tracker;
	tracker.setProgram(QFile::decodeName(entry.tracker));
	tracker.setStandardOutputFile(QProcess::nullDevice());
	if (entry.boot != NULL) {
		QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
		env.insert(QStringLiteral("BE_BOOT_VOLUME"),
		           QFile::decodeName(entry.boot));
		tracker.setProcessEnvironment(env);
	}
	int fd = -1;
	if (entry.undo) {
		tracker.setArguments(
		    {QStringLiteral("undo"), QStringLiteral("--notify")});
		tracker.setStandardInputFile(QProcess::nullDevice());
	} else {
		fd = memory_file(selection);
		if (fd < 0)
			return;
		tracker.setArguments(
		    {QStringLiteral("run"), QStringLiteral("--notify"),
		     QString::fromUtf8(entry.addon), QStringLiteral("--folder"), folder,
		     QStringLiteral("--refs-from"), QStringLiteral("-")});
		tracker.setStandardInputFile(
		    QStringLiteral("/proc/self/fd/%1").arg(fd));
	}
	bool started = tracker.startDetached();
	if (fd >= 0)
		close(fd);
	if (!started)
		typeclip_menu_tell_cannot_run(&entry);
}

} // namespace

class TypeclipDolphinMenu : public KAbstractFileItemActionPlugin
{
	Q_OBJECT

public:
	TypeclipDolphinMenu(QObject* parent, const QVariantList&)
	    : KAbstractFileItemActionPlugin(parent)
	{
	}

	// The entries, in their menu order, for the selected items that have a
	// local path (in Dolphin's order); none when no item has one.
	QList<QAction*> actions(const KFileItemListProperties& items,
	                        QWidget* parent) override
	{
		QByteArray selection;
		QString folder;
		for (const KFileItem& item : items.items()) {
			QString path = item.localPath();
			if (path.isEmpty())
				continue;
			if (folder.isEmpty())
				folder = QFileInfo(path).absolutePath();
			selection += QFile::encodeName(path);
			selection += '\0';
		}
		QList<QAction*> actions;
		if (folder.isEmpty())
			return actions;
		GList* entries = typeclip_menu_entries(kManager);
		for (GList* e = entries; e != NULL; e = e->next) {
			const typeclip_menu_entry* found =
			    static_cast<const typeclip_menu_entry*>(e->data);
			entry_pointer entry(typeclip_menu_entry_copy(found),
			                    typeclip_menu_entry_free);
			QAction* action =
			    new QAction(QIcon::fromTheme(QString::fromUtf8(entry->icon)),
			                QString::fromUtf8(entry->label), parent);
			action->setToolTip(QString::fromUtf8(entry->tooltip));
			connect(action, &QAction::triggered, action,
			        [entry, selection, folder] {
				        run_entry(*entry, selection, folder);
			        });
			actions.append(action);
		}
		typeclip_menu_entries_free(entries);
		return actions;
	}
};

K_PLUGIN_CLASS_WITH_JSON(TypeclipDolphinMenu, "dolphin_type_menu.json")

#include "dolphin_type_menu.moc"
