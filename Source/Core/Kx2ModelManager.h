#pragma once

#include <functional>
#include <memory>

// Base of the models that the registry creates; it adds nothing of its own.
class TKx2BaseModel {
public:
    virtual ~TKx2BaseModel() = default;
};

// Creates the models that are made by type rather than by their own class accessor.
class TKx2ModelManager {
public:
    static TKx2ModelManager& GetInstance();

    // Type 0 gives a new session model (the caller keeps it); any other type gives nothing.
    std::unique_ptr<TKx2BaseModel> GetModel(int type) const;

    // The session model's unit installs how it is made, so this registry needs no knowledge
    // of the session classes.
    using ModelFactory = std::function<std::unique_ptr<TKx2BaseModel>()>;
    static void SetSessionModelFactory(ModelFactory factory);
};

// Classifies the workstation's locale: 0 other, 1 English (United Kingdom), 2 Chinese (PRC),
// 3 Chinese (Taiwan), 4 Chinese (Hong Kong).
class TWorkStationInfo {
public:
    // The process-wide instance, nullptr until one is registered.
    static TWorkStationInfo* GetInstance();
    static void SetInstance(TWorkStationInfo* info);

    int GetLanguage() const;
    // The classification of one locale id.
    static int LanguageOfLocale(int localeId);
};
