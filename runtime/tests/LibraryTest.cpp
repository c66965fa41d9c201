/*
 * Tests how TLibrary turns a Windows library name into a list of shared object names, loads one of
 * them, looks up exports and unloads again on destruction. The loading tests need librtTestLib.so
 * next to the test program.
 */
#include "rtLibrary.h"

#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

using rt::TLibrary;

namespace {

QString programFile(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// RTLD_NOLOAD returns a handle only if the library is already in the process. That handle adds a
// reference, which dlclose must give back or the check itself would keep the library loaded.
bool isStillLoaded(const QString& path) {
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(Library, WindowsNamesMapToSharedObjectsBesideTheProgramThenTheLoaderSearch) {
    const QString dir = QCoreApplication::applicationDirPath() + '/';
    // A bare name is tried beside the program first, then through the loader's search. "libz.so"
    // already has prefix and suffix, so it yields no variants, and a name with a folder is looked
    // for in that folder alone.
    const std::pair<QString, QStringList> cases[] = {
        {"Halvik.dll",
         {dir + "libHalvik.so", dir + "Halvik.so", dir + "Halvik.dll", "libHalvik.so", "Halvik.so",
          "Halvik.dll"}},
        {"Halvik",
         {dir + "libHalvik.so", dir + "Halvik.so", dir + "Halvik", "libHalvik.so", "Halvik.so",
          "Halvik"}},
        {"libz.so", {dir + "libz.so", "libz.so"}},
        {"/opt/x/Cab.DLL", {"/opt/x/libCab.so", "/opt/x/Cab.so", "/opt/x/Cab.DLL"}},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(TLibrary::candidates(name), expected);
}

TEST(Library, LoadsByDllNameBindsExportsAndUnloadsOnDestruction) {
    // Starts non-empty to show that a successful load clears it.
    QString error = "stale";
    std::unique_ptr<TLibrary> lib = TLibrary::Load("rtTestLib.dll", &error);
    ASSERT_TRUE(lib) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(lib->fileName(), programFile("librtTestLib.so"));

    auto add = lib->proc<int (*)(int, int)>("rtTestLibAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(lib->GetProcAddress("noSuchExport"), nullptr);
    EXPECT_NE(lib->lastError().indexOf("noSuchExport"), -1);
    EXPECT_NE(lib->GetProcAddress("rtTestLibName"), nullptr);
    // The lookup that succeeded has erased the error of the failed one before it.
    EXPECT_TRUE(lib->lastError().isEmpty());

    // Unloads the code that add points to, so add must not be called after this.
    lib.reset();
    EXPECT_FALSE(isStillLoaded(programFile("librtTestLib.so")));
}

TEST(Library, FindsNameDotSoInAGivenFolderAndReportsTheLoaderError) {
    kx2test::TempDir dir;
    // No libPlain.so exists in the folder, so loading "Plain.dll" has to reach the second
    // candidate, Plain.so.
    ASSERT_TRUE(QFile::copy(programFile("librtTestLib.so"), dir.filePath("Plain.so")));
    std::unique_ptr<TLibrary> plain = TLibrary::Load(dir.filePath("Plain.dll"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->proc<const char* (*)()>("rtTestLibName")(), std::string("rtTestLib"));

    // A file that is not a library: the loader's own words come back.
    dir.write("libBroken.so", "not an ELF file");
    QString error;
    EXPECT_FALSE(TLibrary::Load(dir.filePath("Broken.dll"), &error));
    EXPECT_NE(error.indexOf("libBroken.so"), -1) << error.toStdString();

    EXPECT_FALSE(TLibrary::Load("kx2NoSuchLibrary.dll", &error));
    // The message names the first bare candidate, not the .dll name that was asked for.
    EXPECT_NE(error.indexOf("libkx2NoSuchLibrary.so"), -1) << error.toStdString();
}

}  // namespace
