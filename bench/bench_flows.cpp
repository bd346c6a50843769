// What a class feels of the program's long flows, run in the program itself on the demo
// classroom:
// - the longest time the GUI thread went without serving events (a probe thread posting to it
//   every 5 ms) in each flow: start-up with catalogues of 200 photographs to build, a folder
//   copy and an export of 3,000 files, a work started in a Logo program that shows its window
//   after 3 s, a capture saved as JPEG and as BMP at 3840 x 2160, the picker; target at most
//   100 ms;
// - a folder copy and an export of 3,000 files of 100 KB and of 400 files of 1 MB beside
//   `cp -r` followed by `sync` of the same folders to the same disk, wall time, in alternating
//   rounds; target at most 1.5 times;
// - the capture delays ("5秒後", "15秒後", "30秒後"): when the board's timer fires after the
//   menu item, on the monotonic clock; target 0 to +50 ms.
#include "app/MAIN.h"
#include "app/Unit2.h"
#include "app/program.h"
#include "board/Unit14.h"
#include "board/Unit25.h"
#include "board/countdown.h"
#include "folders/Unit4.h"
#include "mwex/core/jpegio.h"
#include "platform/core/paths.h"
#include "platform/platform.h"

#include "classroom.h"
#include "harness.h"
#include "photo.h"
#include "stallprobe.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr double StallTargetMs = 100;
constexpr double CopyTarget = 1.5;
// The disk's own pace varies from round to round (single rounds range 0.7-1.7 times their
// pair's time): an odd number of rounds large enough that the median of the ratios stays put.
constexpr int CopyRounds = 11;
constexpr int Photos = 200;

// Answers every question with yes, beeps silently, and keeps the ids of started programs.
class BenchPlatform : public platform::Platform {
public:
    void messageBeep(unsigned) override {}
    bool confirmYesNo(QWidget *, const QString &) override { return true; }
    void errorBox(QWidget *, const QString &text) override { errors.append(text); }
    void messageBox(QWidget *, const QString &text) override { errors.append(text); }
    qint64 startProgram(const QString &file, const QString &parameters,
                        const QString &folder) override {
        const qint64 pid = platform::Platform::startProgram(file, parameters, folder);
        started.append(pid);
        return pid;
    }
    QStringList errors;
    QList<qint64> started;
};

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A material folder of `count` files of `size` bytes, 100 to a sub-folder.
bool makeMaterial(const QString &folder, int count, int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131) >> 3);
    for (int i = 0; i < count; ++i) {
        bytes[0] = char(i);
        if (!writeBytes(QStringLiteral("%1/part%2/f%3.bin").arg(folder).arg(i / 100).arg(i),
                        bytes))
            return false;
    }
    return true;
}

bool run(const QString &program, const QStringList &args) {
    return QProcess::execute(program, args) == 0;
}

void syncAll() { run(QStringLiteral("sync"), {}); }

void removeTree(const QString &path) {
    QDir(path).removeRecursively();
    syncAll();
}

// Runs the event loop until `done` holds or `ms` have passed.
bool waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Stalls {
    std::map<std::string, double> longest;
    void note(const std::string &flow, const bench::StallProbe::Reading &r) {
        const double ms = r.ms;
        std::printf("longest GUI stall, %s: %.1f ms (%.1f ms with the machine's pauses, the "
                    "longest of which %.1f ms%s)\n",
                    flow.c_str(), ms, r.rawMs, r.longestPauseMs,
                    r.witnessed ? "" : ", not witnessed");
        std::fflush(stdout);
        longest[flow] = std::max(longest[flow], ms);
    }
};

} // namespace

int main(int argc, char **argv) {
    // The pupil's desktop and settings in a folder of our own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DESKTOP_DIR", (home.path() + QStringLiteral("/Desktop")).toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/Desktop"));
    prepareProcess();
    QApplication app(argc, argv);
    BenchPlatform host;
    bench::StallProbe probe;
    Stalls stalls;
    bool met = true;

    QTemporaryDir dir;
    if (!layDemo(dir.path()))
        return bench::failed("flows", "could not lay the demo classroom out") ? 0 : 1;
    const QString classroom = dir.path() + QStringLiteral("/QUMOG");
    const QString graphics = classroom + QStringLiteral("/MWEX/Graphics/Landscape1");
    std::fprintf(stderr, "making %d photographs\n", Photos);
    for (int i = 0; i < Photos; ++i) {
        QString error;
        if (!writeBytes(graphics + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')),
                        jpegio::encode(bench::photo(1920, 1080, i), &error)))
            return bench::failed("flows", "could not write the photographs") ? 0 : 1;
    }
    const QString programFile = platform::fromHost(dir.path() + QStringLiteral("/QUMOG.x86_64"));

    // ---- start-up, catalogues built each time ----
    auto startOnce = [&](bool measure) -> std::unique_ptr<QumoProgram> {
        QFile::remove(graphics + QStringLiteral("/index.txt"));
        QFile::remove(graphics + QStringLiteral("/thumb.bmp"));
        auto program = std::make_unique<QumoProgram>(host, programFile);
        program->main()->show();
        probe.start();
        const bool done = waitUntil([&] { return program->main()->startupDone(); }, 120000);
        probe.stop();
        const bench::StallProbe::Reading startup = probe.reading();
        // What the program readies for the board after it, in parts, once the first page
        // has loaded.
        probe.start();
        waitUntil([&] {
            const auto *preparer =
                program->forms.Form25->findChild<QTimer *>(QStringLiteral("preparer"));
            return preparer && !preparer->isActive();
        }, 60000);
        probe.stop();
        const bench::StallProbe::Reading readying = probe.reading();
        if (!done || !QFile::exists(graphics + QStringLiteral("/thumb.bmp")))
            return nullptr;
        if (measure) {
            stalls.note("start-up with 200 photographs to catalogue", startup);
            stalls.note("the board readied after start-up", readying);
        }
        return program;
    };
    std::unique_ptr<QumoProgram> program = startOnce(false); // the engine's first start
    for (int r = 0; r < 2 && program; ++r) {
        program.reset();
        program = startOnce(true);
    }
    if (!program)
        return bench::failed("flows", "start-up did not finish") ? 0 : 1;
    TForm1 *form = program->main();
    waitUntil([] { return false; }, 1000); // the home page settles

    // BENCH_FLOWS (e.g. "launch,capture") runs only some of the flows after the start-up.
    const QStringList only = qEnvironmentVariable("BENCH_FLOWS").split(u',', Qt::SkipEmptyParts);
    const auto want = [&](const char *flow) {
        return only.isEmpty() || only.contains(QLatin1String(flow));
    };

    // ---- folder copies and exports beside cp -r + sync ----
    const QString desktop = platform::toHost(program->values.DESKTOP);
    const QString mwex = platform::toHost(program->values.MWEXEDIR);
    struct Set {
        const char *name;
        int count, size;
    };
    for (const Set &set : {Set{"3000 files of 100KB", 3000, 100 * 1024},
                           Set{"400 files of 1MB", 400, 1024 * 1024}}) {
        if (!want("copy"))
            break;
        const QString material = dir.path() + QStringLiteral("/kyozai/m%1").arg(set.count);
        if (!makeMaterial(material, set.count, set.size))
            return bench::failed("flows", "could not make the material") ? 0 : 1;
        syncAll();
        for (const bool exporting : {false, true}) {
            const std::string name = std::string(exporting ? "export " : "folder copy ") + set.name;
            const QString ours = desktop + QStringLiteral("/ours"),
                          theirs = desktop + QStringLiteral("/cp");
            const QString leaf = QStringLiteral("m%1").arg(set.count);
            bool ok = true;
            auto viaProgram = [&] {
                removeTree(ours);
                QElapsedTimer t;
                probe.start();
                t.start();
                form->DTPCOPY(platform::fromHost(material), leaf, QStringLiteral("ours"),
                              exporting ? program->values.MWEXEDIR : QString());
                const double s = t.nsecsElapsed() / 1e9;
                probe.stop();
                const bench::StallProbe::Reading stall = probe.reading();
                if (set.count == 3000)
                    stalls.note(exporting ? "export of 3000 files" : "folder copy of 3000 files",
                                stall);
                ok &= QFileInfo(ours + u'/' + leaf + QStringLiteral("/part0/f0.bin")).size() ==
                      set.size;
                if (program->forms.Form2->isVisible())
                    program->forms.Form2->Timer1Timer();
                return s;
            };
            auto viaCp = [&] {
                removeTree(theirs);
                QElapsedTimer t;
                t.start();
                QDir().mkpath(theirs);
                ok &= run(QStringLiteral("cp"), {QStringLiteral("-r"), material, theirs});
                if (exporting) {
                    ok &= run(QStringLiteral("cp"),
                              {QStringLiteral("-r"), mwex, theirs + u'/' + leaf});
                    ok &= run(QStringLiteral("cp"), {platform::toHost(programFile),
                                                     theirs + u'/' + leaf +
                                                         QStringLiteral(".x86_64")});
                }
                syncAll();
                return t.nsecsElapsed() / 1e9;
            };
            bench::Pair p;
            for (int r = 0; r < CopyRounds; ++r) {
                if (r % 2 == 0) {
                    p.ours.push_back(viaProgram());
                    p.reference.push_back(viaCp());
                } else {
                    p.reference.push_back(viaCp());
                    p.ours.push_back(viaProgram());
                }
            }
            removeTree(ours);
            removeTree(theirs);
            if (!ok || !host.errors.isEmpty()) {
                met &= bench::failed(name, "a copy failed " + host.errors.join(u' ').toStdString());
                continue;
            }
            met &= bench::report(name + " vs cp -r + sync", p, bench::Goal::TimeAtMost,
                                 CopyTarget, bench::Ms, "program", "cp -r + sync");
        }
        removeTree(material);
    }

    // ---- a work started in a Logo program that shows its window after 3 s ----
    if (want("launch")) {
        const QString cfg = mwex + QStringLiteral("/mwex.cfg");
        writeBytes(cfg, "delay=3000\n");
        const QString work = program->values.QUMOHOZON + QStringLiteral("slow.mwx");
        writeBytes(platform::toHost(work), "work");
        probe.start();
        form->SHELLMWEXE(program->values.MWEXEXE, work);
        probe.stop();
        stalls.note("work link, Logo window after 3 s", probe.reading());
        for (qint64 pid : host.started)
            ::kill(pid_t(pid), SIGTERM);
        QFile::remove(cfg);
        if (!host.errors.isEmpty())
            met &= bench::failed("work link", host.errors.join(u' ').toStdString());
        if (program->forms.Form2->isVisible())
            program->forms.Form2->Timer1Timer();
    }

    // ---- a capture of 3840 x 2160 saved as JPEG and as BMP ----
    if (want("capture")) {
        TForm14 *capture = program->forms.Form14;
        const QImage screen = bench::photo(3840, 2160, 7);
        for (const QString &name : {QStringLiteral("shot.jpg"), QStringLiteral("shot.bmp")}) {
            for (int r = 0; r < 3; ++r) {
                // A new name each time: the dialog asks before it replaces a file.
                const QString path = home.path() + QStringLiteral("/%1-%2").arg(r).arg(name);
                capture->setPicture(screen);
                QTimer answer;
                bool answered = false;
                QObject::connect(&answer, &QTimer::timeout, [&] {
                    QFileDialog *dialog = capture->SavePictureDialog1;
                    if (!dialog || !dialog->isVisible())
                        return;
                    // Typed as a pupil would, with the filter of the picture's kind; given
                    // again until the dialog takes it.
                    for (const QString &f : dialog->nameFilters())
                        if (f.contains(name.mid(name.lastIndexOf(u'.'))))
                            dialog->selectNameFilter(f);
                    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                        edit->setText(path);
                    if (!answered)
                        probe.start(); // from the pupil's OK to the notice
                    answered = true;
                    QMetaObject::invokeMethod(dialog, "accept");
                });
                answer.start(20);
                capture->Image1MouseDown(Qt::LeftButton, 0, 0);
                capture->Image1MouseMove(3840, 2160);
                capture->Image1MouseUp(Qt::LeftButton, 3840, 2160);
                probe.stop();
                const bench::StallProbe::Reading ms = probe.reading();
                answer.stop();
                if (!answered || QFileInfo(path).size() < 1000) {
                    met &= bench::failed("capture save " + name.toStdString(), "not saved");
                    break;
                }
                stalls.note("capture 3840x2160 saved as " +
                                std::string(name.endsWith(QLatin1String(".jpg")) ? "JPEG" : "BMP"),
                            ms);
                if (program->forms.Form2->isVisible())
                    program->forms.Form2->Timer1Timer();
            }
        }
    }

    // ---- the picker: grade, class and name chosen on its big buttons (the demo's roster) ----
    if (want("picker")) {
        for (int r = 0; r < 3; ++r) {
            probe.start();
            TForm4 picker(program->values, program->main());
            picker.show();
            bool shown = waitUntil([&] { return picker.isVisible() && picker.M1 > 0; }, 10000);
            // A pupil's pace: each press is drawn before the next.
            const auto press = [&](const std::function<void()> &click) {
                click();
                waitUntil([] { return false; }, 150);
            };
            if (shown) {
                press([&] { picker.BitBtn3Click(picker.gradeButtons[0]); });
                press([&] { picker.BitBtn59Click(); });
                press([&] { picker.BitBtn9Click(picker.classButtons[0]); });
                press([&] { picker.BitBtn60Click(); });
                press([&] { picker.BitBtn18Click(picker.nameButtons[0]); });
                press([&] { picker.BitBtn62Click(); });
            }
            probe.stop();
            const bench::StallProbe::Reading ms = probe.reading();
            if (!shown || picker.isVisible() || program->values.SHIMEI.isEmpty()) {
                met &= bench::failed("picker", "the picker did not show or close with a name");
                break;
            }
            stalls.note("the picker: grade, class and name", ms);
        }
    }

    for (const auto &[flow, ms] : stalls.longest)
        met &= bench::summary("longest GUI stall, " + flow, ms, StallTargetMs, "ms",
                              ms / StallTargetMs, bench::Goal::TimeAtMost, 1.0);

    // ---- capture delays ----
    if (want("delays")) {
        TForm25 *board = program->forms.Form25;
        QElapsedTimer clock;
        qint64 firedNs = -1;
        struct Filter : QObject {
            std::function<bool(QEvent *)> f;
            bool eventFilter(QObject *, QEvent *e) override { return f(e); }
        } filter;
        filter.f = [&](QEvent *e) {
            if (e->type() != QEvent::Timer ||
                static_cast<QTimerEvent *>(e)->timerId() != board->Timer1->timerId())
                return false;
            if (firedNs < 0)
                firedNs = clock.nsecsElapsed();
            board->Timer1->stop(); // measured only: no picture is taken
            return true;
        };
        board->Timer1->installEventFilter(&filter);
        double least = 1e9, most = -1e9;
        for (const auto &[item, ms] : std::vector<std::pair<QString, int>>{
                 {QStringLiteral("N51"), 5000}, {QStringLiteral("N101"), 15000},
                 {QStringLiteral("N51"), 5000}, {QStringLiteral("N301"), 30000}}) {
            firedNs = -1;
            clock.start();
            board->findChild<QAction *>(item)->trigger();
            waitUntil([&] { return firedNs >= 0; }, ms + 10000);
            if (auto *c = board->findChild<board::CaptureCountdown *>())
                c->stop();
            const double error = firedNs / 1e6 - ms;
            std::printf("capture delay %d ms: fired after %.1f ms (error %+.1f ms)\n", ms,
                        firedNs / 1e6, error);
            least = std::min(least, error);
            most = std::max(most, error);
        }
        board->Timer1->removeEventFilter(&filter);
        const bool ok = least >= 0 && most <= 50;
        std::printf("SUMMARY capture delay error  %+.1f..%+.1f ms  0..+50 ms  -  0..+50  %s\n",
                    least, most, ok ? "ok" : "MISSED");
        std::fflush(stdout);
        met &= ok;
    }
    program.reset();
    return met ? 0 : 1;
}
