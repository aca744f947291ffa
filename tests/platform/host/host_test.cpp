// The host's text-file command, path test and the automatic backup folder.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "platform/host/atomic_file.h"
#include "platform/host/backup_badge.h"
#include "platform/host/backup_folder.h"
#include "platform/host/host_files.h"
#include "platform/store/settings_store.h"
#include "support/store_profile.h"

namespace geno::platform {
namespace {

using test::StoreProfile;

// Counts entries of every type, hidden ones included, without going into subfolders. A temporary
// file left beside a target therefore shows up as one too many.
std::size_t filesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(HostFiles, WritesOnlyTextExtensionsAndRefusesWithTheExactText) {
  test::TempFolder folder;
  // Letter case does not matter, and only the last extension counts, so copie.json.bak is refused.
  // A name that is nothing but .json has no extension, while ..json has the stem "." and the
  // extension .json. In the last name the \xff escape ends at the o, which is no hex digit, and
  // leaves a byte that is not valid UTF-8.
  const struct {
    const char* name;
    bool written;
  } cases[] = {
      {"export.json", true},     {"EXPORT.JSON", true}, {"image.Svg", true},  {"notes.txt", true},
      {"table.csv", true},       {"..json", true},      {"outil.exe", false}, {"copie.json.bak", false},
      {"sans-extension", false}, {".json", false},      {"point.", false},    {"bizarre.js\xffon", false},
  };
  for (const auto& c : cases) {
    const std::string path = joinPath(folder.path().string(), c.name);
    const auto error = writeTextFile(path, "{\"é\": 1}");
    if (c.written) {
      EXPECT_FALSE(error) << c.name << ": " << error.value_or("");
      EXPECT_EQ(readWholeFile(path), "{\"é\": 1}") << c.name;
    } else {
      // An empty optional never equals a string, so this checks both that the write was refused
      // and the wording.
      EXPECT_EQ(error, "chemin refusé : extension non autorisée à l'écriture") << c.name;
      EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
  }
  // The trailing slash leaves no file name and so no extension; the refusal is the extension
  // rule's, not a system error.
  EXPECT_EQ(writeTextFile((folder.path() / "dossier/").string(), "x"), std::string(kExtensionRefused));
}

TEST(HostFiles, ReplacesTheWholeFileAndFailsWithTheSystemTextInAMissingFolder) {
  test::TempFolder folder;
  const std::string path = joinPath(folder.path().string(), "a.json");
  // A long text and then a short one: if the second write went over the first without cutting it,
  // 9995 old bytes would remain after "court".
  EXPECT_FALSE(writeTextFile(path, std::string(10000, 'x')));
  EXPECT_FALSE(writeTextFile(path, "court"));
  EXPECT_EQ(readWholeFile(path), "court");
  EXPECT_EQ(filesIn(folder.path()), 1u);

  // The parent folder is not created on demand. Further down, a regular file stands where a folder
  // is needed, which the system reports with a different text.
  EXPECT_EQ(writeTextFile(joinPath((folder / "absent").string(), "a.json"), "x"), "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
  EXPECT_EQ(writeTextFile(joinPath(path, "b.json"), "x"), "Not a directory");
}

// The mode bits of a path, without following a final link.
mode_t modeOf(const std::filesystem::path& path) {
  // Zeroed first, so a path that lstat cannot examine gives mode 0, which matches none of the
  // expected modes. The mask keeps the permission, setuid, setgid and sticky bits and drops the
  // file type.
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(AtomicFile, NewFilesAreForTheOwnerAloneAndOldOnesKeepTheirMode) {
  test::TempFolder folder;
  // The umask belongs to the whole process, so the old value is put back at the end for the tests
  // that follow. Under 022 a file created the usual way with 0666 would come out as 0644, not
  // 0600.
  const mode_t before = umask(022);
  // The return value is the error, if there is one: EXPECT_FALSE means the write succeeded.
  EXPECT_FALSE(writeFileAtomically(folder / "nouveau.json", "a"));
  EXPECT_EQ(modeOf(folder / "nouveau.json"), 0600u);
  // 0640 differs from the 0600 of a new file, so the next check passes only if the mode of the
  // replaced file is carried over.
  std::filesystem::permissions(folder / "nouveau.json", std::filesystem::perms(0640));
  EXPECT_FALSE(writeFileAtomically(folder / "nouveau.json", "b"));
  EXPECT_EQ(modeOf(folder / "nouveau.json"), 0640u);
  umask(0);  // the umask takes nothing away: still the owner alone
  EXPECT_FALSE(writeFileAtomically(folder / "autre.json", "c"));
  EXPECT_EQ(modeOf(folder / "autre.json"), 0600u);
  umask(before);
}

TEST(AtomicFile, OnlyARegularFileIsReplaced) {
  test::TempFolder folder;
  const auto target = folder / "cible.json";
  std::ofstream(target) << "cible";
  // Opening a FIFO for writing normally blocks until a reader comes, so a write that opened its
  // target before looking at the type could hang here.
  ASSERT_EQ(mkfifo((folder / "fifo.json").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "dossier.json");
  std::filesystem::create_symlink(target, folder / "lien.json");
  for (const char* name : {"fifo.json", "dossier.json", "lien.json"}) {
    // symlink_status looks at the link itself; status would report the regular file behind it and
    // hide a replaced link.
    const auto type = std::filesystem::symlink_status(folder / name).type();
    EXPECT_TRUE(writeFileAtomically(folder / name, "nouveau")) << name;
    EXPECT_EQ(std::filesystem::symlink_status(folder / name).type(), type) << name;
  }
  EXPECT_EQ(readWholeFile(target), "cible");  // the link was not followed either
  EXPECT_EQ(filesIn(folder.path()), 4u);      // and no temporary file stayed
}

TEST(AtomicFile, SweepRemovesOnlyItsOwnTemporaryFilesThatNoWriteHolds) {
  test::TempFolder folder;
  // Sets the two things the sweep goes by besides the lock: the name and the age. An old file is
  // dated one minute back, a new one keeps the present time.
  const auto make = [&](const std::string& name, bool old) {
    std::ofstream(folder / name) << "x";
    if (old) {
      std::filesystem::last_write_time(folder / name,
                                       std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    }
  };
  make(".genogramme-anne-ab12cd.json.123456789.tmp", true);   // left by a killed write
  make(".genogramme-anne-ab12cd.json.987654321.tmp", false);  // just created, not yet locked
  make(".genogramme-anne-ab12cd.json.555.tmp", true);         // held by a write in progress
  make(".autre-programme.json.123.tmp", true);                // not ours
  make(".genogramme-anne-ab12cd.json.12ab.tmp", true);        // not our form
  make("genogramme-anne-ab12cd.json", true);
  // flock ties the lock to this open file description, so the sweep's own attempt conflicts with
  // it even inside one process. The descriptor has to stay open until the checks are done, as
  // closing it releases the lock.
  const int held = open((folder / ".genogramme-anne-ab12cd.json.555.tmp").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  sweepStaleTemporaryFiles(folder.path(), "genogramme-");
  EXPECT_FALSE(std::filesystem::exists(folder / ".genogramme-anne-ab12cd.json.123456789.tmp"));
  // Six files were made and one was swept; the finished backup, whose name has no leading dot, is
  // among the five that stay.
  EXPECT_EQ(filesIn(folder.path()), 5u);
  close(held);
}

TEST(AtomicFile, AWriteSweepsTheTemporaryFilesOfKilledWritesBesideIt) {
  test::TempFolder folder;
  const auto old = [&](const std::string& name) {
    std::ofstream(folder / name) << "une copie entière";
    std::filesystem::last_write_time(folder / name,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  };
  old(".local-storage.json.42.tmp");              // the file written again
  old(".genogramme-anne-2026-12-14.pdf.77.tmp");  // an export under the program's own name
  old(".famille.pdf.99.tmp");                     // an export named by the user: left alone
  EXPECT_FALSE(writeFileAtomically(folder / "local-storage.json", "{}"));
  EXPECT_FALSE(std::filesystem::exists(folder / ".local-storage.json.42.tmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / ".genogramme-anne-2026-12-14.pdf.77.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / ".famille.pdf.99.tmp"));
  // Writing famille.pdf itself makes its leftover fair game: .famille.pdf.99.tmp goes now, though
  // the write before had spared it. Only the two written files remain.
  EXPECT_FALSE(writeFileAtomically(folder / "famille.pdf", "%PDF"));
  EXPECT_EQ(filesIn(folder.path()), 2u);
}

TEST(HostFiles, PathExistsTellsWhetherThePathCanBeExamined) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder / "sous");
  std::ofstream(folder / "f.txt") << "x";
  std::filesystem::create_symlink(folder / "nulle-part", folder / "lien");
  EXPECT_TRUE(pathExists((folder / "sous").string()));
  EXPECT_TRUE(pathExists((folder / "f.txt").string()));
  // The link is there, but its target is not: the path is followed, so a dangling link counts as
  // absent.
  EXPECT_FALSE(pathExists((folder / "lien").string()));
  EXPECT_FALSE(pathExists((folder / "absent").string()));
  EXPECT_FALSE(pathExists(""));
  std::filesystem::remove(folder / "sous");
  EXPECT_FALSE(pathExists((folder / "sous").string()));
  EXPECT_EQ(joinPath("/home/anne/Sauvegardes", "genogramme-x.json"), "/home/anne/Sauvegardes/genogramme-x.json");
  // A folder that already ends in a separator does not get a second one.
  EXPECT_EQ(joinPath("/home/anne/Sauvegardes/", "genogramme-x.json"), "/home/anne/Sauvegardes/genogramme-x.json");
}

TEST(BackupFolder, FileNameCarriesTheDossierIdAndNoName) {
  // Each run of characters other than letters and digits becomes one dash: in patient--1_é/ab the
  // "--" gives one and "_é/" gives another. When nothing is left, as with -*-, an x stands in so
  // that the name is not empty.
  const struct {
    const char* id;
    const char* name;
  } cases[] = {
      {"patient-1767225600000-k3x9qa", "genogramme-patient-1767225600000-k3x9qa.json"},
      {"patient--1_é/ab", "genogramme-patient-1-ab.json"},
      {"-*-", "genogramme-x.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(backupFileName(c.id), c.name) << c.id;
  // A long id is cut to kMostIdPart characters, which keeps the file name bounded.
  EXPECT_EQ(backupFileName(std::string(300, 'k')), "genogramme-" + std::string(kMostIdPart, 'k') + ".json");

  // The names earlier versions wrote, with the patient's name before the
  // end of the id.
  const struct {
    const char* file;
    bool earlier;
  } names[] = {
      {"genogramme-camille-exemple-k3x9qa.json", true},
      {"genogramme-sans-nom-k3x9qa.json", true},
      {"genogramme-patient-1767225600000-k3x9qa.json", false},  // the present name
      {"genogramme-camille-exemple-k3x9qb.json", false},        // another dossier's end
      {"genogramme--k3x9qa.json", false},
      {"genogramme-2026-03-05.json", false},
      {"notes-camille-k3x9qa.json", false},
  };
  // A match needs the program's prefix, a part in between that is not empty, and the last part of
  // the id, here k3x9qa. The present name ends the same way and still has to be told apart, or a
  // dossier's current backup would pass for an outdated one.
  for (const auto& n : names) EXPECT_EQ(hasEarlierBackupName(n.file, "patient-1767225600000-k3x9qa"), n.earlier) << n.file;

  const struct {
    const char* path;
    const char* name;
  } folders[] = {{"/home/anne/Sauvegardes", "Sauvegardes"},
                 {"/home/anne/Sauvegardes//", "Sauvegardes"},
                 {"C:\\Users\\anne\\Sauvegardes\\", "Sauvegardes"},
                 {"/", "/"},
                 {"Clé", "Clé"}};
  // Trailing separators are dropped before the last part is taken, and both slash and backslash
  // separate. The root has no last part and stands for itself.
  for (const auto& f : folders) EXPECT_EQ(folderNameOf(f.path), f.name) << f.path;
}

TEST(BackupFolder, StatusFollowsTheChosenFolderOnDisk) {
  StoreProfile profile;
  BackupFolder backup(profile.options());
  const auto chosen = (profile.folder() / "Sauvegardes").string();
  EXPECT_EQ(backup.getBackupStatus().state, "off");
  // The dialog is passed in as a callable, so the test can answer for the user; nullopt is a
  // cancelled choice.
  EXPECT_EQ(backup.chooseBackupFolder([] { return std::nullopt; }).state, "off");  // cancelled

  std::filesystem::create_directory(chosen);
  const BackupStatus ready = backup.chooseBackupFolder([&] { return chosen; });
  EXPECT_EQ(ready.state, "ready");
  EXPECT_EQ(ready.folderName, "Sauvegardes");
  EXPECT_EQ(ready.handle, Json({{"hostPath", chosen}}));
  EXPECT_EQ(backup.getBackupStatus().state, "ready");
  EXPECT_EQ(backup.reauthoriseBackup().state, "ready");

  // The folder disappears: off, but the choice is kept for when it returns.
  std::filesystem::remove(chosen);
  // The status follows the disk at the time of the call: the same object says off while the folder
  // is missing and ready once it is back, with no new choice in between.
  EXPECT_EQ(backup.getBackupStatus().state, "off");
  EXPECT_FALSE(backup.getBackupStatus().handle);
  std::filesystem::create_directory(chosen);
  EXPECT_EQ(backup.getBackupStatus().state, "ready");

  EXPECT_EQ(backup.turnOffBackup().state, "off");
  // A separate store over the same profile is asked, so the setting must be gone from there and
  // not merely from the BackupFolder object.
  EXPECT_FALSE(SettingsStore(profile.options()).getSetting(kBackupFolderKey));
  EXPECT_EQ(backup.getBackupStatus().state, "off");

  // A failing dialog leaves the status as it was.
  EXPECT_EQ(backup.chooseBackupFolder([]() -> std::optional<std::string> { throw std::runtime_error("x"); }).state,
            "off");
}

TEST(BackupFolder, WriteReplacesTheDossiersFileAndNeverFails) {
  StoreProfile profile;
  BackupFolder backup(profile.options());
  const auto folder = profile.folder() / "Sauvegardes";
  EXPECT_FALSE(backup.writeBackup("patient-1-abc", "{}"));  // off

  std::filesystem::create_directory(folder);
  backup.chooseBackupFolder([&] { return folder.string(); });
  EXPECT_TRUE(backup.writeBackup("patient-1-abc", "{\"v\": 1}"));
  // The same id gives the same file name, so the second backup replaces the first instead of
  // adding to it.
  EXPECT_TRUE(backup.writeBackup("patient-1-abc", "{\"v\": 2}"));
  EXPECT_EQ(readWholeFile(folder / "genogramme-patient-1-abc.json"), "{\"v\": 2}");
  EXPECT_EQ(filesIn(folder), 1u);

  // The chosen path is now a file: the write fails, quietly.
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "pas un dossier";
  EXPECT_FALSE(backup.writeBackup("patient-1-abc", "{}"));
}

// Opens one kind of wrapper with its own key: {"vault": 2, "data": the plain text}.
class KeyOfThisVault : public exchange::FileVault {
 public:
  // The text passes through unsealed, which lets the test compare the written backup with the
  // plain "{}".
  std::string sealExport(const std::string& text) override { return text; }
  std::string openEncryptedFile(const nlohmann::ordered_json& wrapper, const exchange::PasswordPrompt& ask) override {
    // The iv field serves as the key's mark here: "cle" opens, and any other value is a wrapper
    // sealed with a foreign key.
    if (wrapper.value("iv", "") == "cle") return wrapper.at("data").get<std::string>();
    // ADD_FAILURE does not stop the call, so the throw below still runs; the caller sees a failed
    // opening whether or not it passed a prompt.
    if (ask) ADD_FAILURE() << "no password may be asked";
    throw std::runtime_error("mot de passe requis");
  }
};

TEST(BackupFolder, TheDossiersFilesUnderAnEarlierNameGiveWayToTheNewName) {
  StoreProfile profile;
  BackupFolder backup(profile.options());
  const auto folder = profile.folder() / "Sauvegardes";
  std::filesystem::create_directory(folder);
  backup.chooseBackupFolder([&] { return folder.string(); });
  const std::string id = "patient-1767225600000-k3x9qa";
  const auto sealed = [](const std::string& plain, const char* key) {
    return nlohmann::ordered_json{{"vault", 2}, {"iv", key}, {"data", plain}}.dump();
  };
  // The two ids differ only in the middle number and share the ending k3x9qa. File names alone
  // cannot tell the dossiers apart, so the patientId inside must decide.
  const std::string mine = R"({"version": 6, "patientId": "patient-1767225600000-k3x9qa"})";
  const std::string other = R"({"version": 6, "patientId": "patient-1767000000000-k3x9qa"})";
  // A file goes only if its name has the earlier form and its content can be read and carries this
  // id. Anything that cannot be opened or parsed stays where it is.
  const struct {
    const char* file;
    std::string text;
    bool removed;
  } files[] = {
      {"genogramme-camille-exemple-k3x9qa.json", mine, true},                  // in the clear
      {"genogramme-camille-martin-k3x9qa.json", sealed(mine, "cle"), true},    // renamed since, sealed
      {"genogramme-paul-k3x9qa.json", other, false},                           // another dossier, same end
      {"genogramme-lea-k3x9qa.json", sealed(mine, "autre"), false},            // not this vault's key
      {"genogramme-zoe-k3x9qa.json", "pas du JSON", false},
      {"genogramme-2026-03-05.json", mine, false},                             // a manual export
  };
  // Each temporary stream is closed at the end of its statement, so the files are complete on disk
  // before writeBackup looks at them.
  for (const auto& f : files) std::ofstream(folder / f.file) << f.text;
  KeyOfThisVault vault;
  ASSERT_TRUE(backup.writeBackup(id, "{}", &vault));
  EXPECT_EQ(readWholeFile(folder / backupFileName(id)), "{}");
  for (const auto& f : files) EXPECT_EQ(std::filesystem::exists(folder / f.file), !f.removed) << f.file;

  // Once per dossier and run: a file put back later is left alone.
  std::ofstream(folder / files[0].file) << files[0].text;
  ASSERT_TRUE(backup.writeBackup(id, "{}", &vault));
  EXPECT_TRUE(std::filesystem::exists(folder / files[0].file));
}

TEST(BackupFolder, AFolderThatDoesNotTakeTheFileIsNoLongerActive) {
  StoreProfile profile;
  BackupFolder backup(profile.options());
  const auto folder = profile.folder() / "Sauvegardes";
  std::filesystem::create_directory(folder);
  backup.chooseBackupFolder([&] { return folder.string(); });
  // Something that is not a file stands where the backup goes.
  std::filesystem::create_directory(folder / "genogramme-patient-1-abc.json");
  EXPECT_FALSE(backup.writeBackup("patient-1-abc", "{}"));
  // Here the failed write turns the state off, not a missing folder. Choosing the folder again,
  // below, brings it back to ready.
  EXPECT_EQ(backup.getBackupStatus().state, "off");
  EXPECT_TRUE(SettingsStore(profile.options()).getSetting(kBackupFolderKey));  // the choice is kept

  std::filesystem::remove(folder / "genogramme-patient-1-abc.json");
  EXPECT_EQ(backup.chooseBackupFolder([&] { return folder.string(); }).state, "ready");
  EXPECT_TRUE(backup.writeBackup("patient-1-abc", "{}"));
  EXPECT_EQ(backup.getBackupStatus().state, "ready");
}

TEST(BackupFolder, FileIsNeverLeftHalfWrittenWhenTheDiskIsFull) {
  StoreProfile profile;
  BackupFolder backup(profile.options());
  const auto folder = profile.folder() / "Sauvegardes";
  std::filesystem::create_directory(folder);
  backup.chooseBackupFolder([&] { return folder.string(); });
  const std::string old = "{\"version\": 6, \"ancien\": true}";
  ASSERT_TRUE(backup.writeBackup("patient-1-abc", old));

  // The size limit applies to a whole process, so the write runs in a child and the parent can go
  // on unlimited.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files may not grow past 64 KiB in the child: the disk is "full".
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The 1 MiB text is well past the limit. The code is 1 if the write claims success and 0 if it
    // reports failure. _exit skips destructors and exit handlers, so the child does not tidy up
    // what the parent still uses.
    _exit(backup.writeBackup("patient-1-abc", std::string(1024 * 1024, 'x')) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exit code means something only after a normal exit; a child killed by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have reported its failure";
  EXPECT_EQ(readWholeFile(folder / "genogramme-patient-1-abc.json"), old);
  EXPECT_EQ(filesIn(folder), 1u);  // no temporary file left behind
}

TEST(BackupBadge, FirstMatchingStateSpeaks) {
  // The rows show the precedence: a failed save beats a ready folder, a paused folder beats a due
  // export, and a ready folder silences the reminder. With none of these the badge is neutral.
  const struct {
    bool failed;
    const char* state;
    bool due;
    bool exported;
    const char* tone;
    const char* label;
    const char* action;
  } cases[] = {
      {true, "ready", false, true, "danger", "Enregistrement en panne", "export"},
      {false, "needs-permission", true, false, "warn", "Sauvegarde en pause", "reauthorise"},
      {false, "off", true, false, "warn", "Sauvegarde à faire", "export"},
      {false, "ready", true, false, "ok", "Sauvegarde active", "export"},
      {false, "off", false, false, "neutral", "Données locales", "export"},
      {false, "unsupported", false, true, "neutral", "Données locales", "export"},
  };
  for (const auto& c : cases) {
    const BackupBadge badge = badgeFor(c.failed, c.state, c.due, c.exported);
    EXPECT_EQ(badge.tone, c.tone) << c.label;
    EXPECT_EQ(badge.label, c.label);
    EXPECT_EQ(badge.action, c.action);
  }
  EXPECT_EQ(badgeFor(false, "off", true, false).detail,
            "Ce dossier n’a jamais été exporté. Exportez une sauvegarde, ou activez la sauvegarde automatique dans les "
            "réglages.");
  EXPECT_TRUE(badgeFor(false, "off", true, true).detail.starts_with("Dernière exportation il y a plus de 14 jours. "));
  EXPECT_EQ(badgeColours("warn").dot, "#E0A758");

  // A dossier that could not be read back from its file: said after a
  // failed save, before everything else; its action leads to the field.
  const std::optional<std::string> why = "Anne — Notes cliniques : 20001 caractères pour 20000 au plus.";
  const BackupBadge blocked = badgeFor(false, "ready", true, true, kExportReminderDays, why, true);
  EXPECT_EQ(blocked.tone, "danger");
  EXPECT_EQ(blocked.label, "Sauvegarde bloquée");
  EXPECT_TRUE(blocked.detail.starts_with(*why + " Tant que ce n’est pas corrigé")) << blocked.detail;
  EXPECT_EQ(blocked.action, "show");
  // The same reason without the final flag leaves the action at export; only with the flag does it
  // become show.
  EXPECT_EQ(badgeFor(false, "ready", true, true, kExportReminderDays, why, false).action, "export");
  EXPECT_EQ(badgeFor(true, "ready", true, true, kExportReminderDays, why, true).label, "Enregistrement en panne");

  const TimePoint now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 5};
  const auto daysAgo = [&](int days) { return std::optional(now - std::chrono::days{days}); };
  EXPECT_FALSE(exportReminderDue(1, std::nullopt, now));  // the patient alone
  EXPECT_TRUE(exportReminderDue(2, std::nullopt, now));
  // The limit is inclusive: 13 days after the last export nothing is due, at exactly 14 it is.
  EXPECT_FALSE(exportReminderDue(2, daysAgo(13), now));
  EXPECT_TRUE(exportReminderDue(2, daysAgo(14), now));
}

}  // namespace
}  // namespace geno::platform
