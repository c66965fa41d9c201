// The updater's configuration file: loading an encrypted zub.ini of 2,000 lines, against the
// floor of loading the same text stored plain, in the same run.

#include "../BenchMain.h"
#include "zubini.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Compares loading an encrypted INI file with loading the same text unencrypted. Files writes both
// once into a temporary directory, on the first files() call, which comes before the timed loop.
// load() then builds a fresh TZUBIni from the path in every iteration and reads one key back.
constexpr int kLines = 2000;

struct Files {
    QTemporaryDir dir;
    QString plain, encrypted;
    Files() {
        QByteArray text;
        for (int line = 0; line < kLines; ++line) {
            if (line % 20 == 0)
                text += "[SECTION" + QByteArray::number(line / 20) + "]\r\n";
            else
                text += "Key" + QByteArray::number(line) + "=http://127.0.0.1:18109/update/value" +
                        QByteArray::number(line) + "\r\n";
        }
        plain = QDir(dir.path()).filePath("plain.ini");
        encrypted = QDir(dir.path()).filePath("zub.ini");
        write(plain, text);
        write(encrypted, TZUBIni::Encode(text, "k3yk3y!!"));
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

Files& files() {
    static Files f;
    return f;
}

void load(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        TZUBIni ini(path);
        // This key is on the last line, so an empty answer means the file was not read to its end,
        // and the run reports an error instead of a time.
        if (ini.ReadValue("SECTION99", "Key1999").isEmpty())
            state.SkipWithError("last key not read");
        benchmark::DoNotOptimize(ini);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_PlainIniFloor(benchmark::State& state) {
    load(state, files().plain);
}
BENCHMARK(BM_PlainIniFloor)->Unit(benchmark::kMillisecond);

void BM_EncryptedZubIni(benchmark::State& state) {
    load(state, files().encrypted);
}
BENCHMARK(BM_EncryptedZubIni)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
