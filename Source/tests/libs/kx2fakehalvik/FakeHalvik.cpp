// The device-binding library as the tests see it. InitDLL starts one worker; InitLogin and
// BindDevice queue a request that the worker answers once through the callback. An account
// counts as bound once a BindDevice with a code other than "000000" was made for it; a
// login request of a bound account is answered with the access key. Tests may replace the
// answers, hold them back (the library then never answers) and read what was asked.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using HalvikCallback = void (*)(void* data, const char16_t* answer);

namespace {

std::u16string fromWide(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 128 ? char(c) : '?');
    return out;
}

// The value of a string key of a flat JSON object (enough for the requests the model makes).
std::string jsonValue(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":\"";
    const size_t at = json.find(pattern);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + pattern.size();
    const size_t end = json.find('"', start);
    return end == std::string::npos ? std::string() : json.substr(start, end - start);
}

class Library {
public:
    ~Library() { stop(); }

    void start(const std::u16string& base) {
        std::lock_guard guard(m_lock);
        m_base = base;
        if (!m_worker.joinable()) {
            m_stopping = false;
            m_worker = std::thread([this] { run(); });
        }
    }

    bool started() {
        std::lock_guard guard(m_lock);
        return m_worker.joinable();
    }

    void queue(bool bind, const std::u16string& request, HalvikCallback callback, void* data) {
        std::lock_guard guard(m_lock);
        m_requests.push_back(request);
        if (m_hold)
            return;
        m_jobs.push_back([this, bind, request, callback, data] {
            const std::u16string answer = bind ? bindAnswer(request) : loginAnswer(request);
            if (callback)
                callback(data, answer.c_str());
        });
        m_wake.notify_one();
    }

    void stop() {
        {
            std::lock_guard guard(m_lock);
            m_stopping = true;
            m_wake.notify_one();
        }
        if (m_worker.joinable())
            m_worker.join();
    }

    void reset() {
        std::lock_guard guard(m_lock);
        m_jobs.clear();
        m_requests.clear();
        m_bound.clear();
        m_loginAnswer.clear();
        m_bindAnswer.clear();
        m_hold = false;
        m_accessKey = u"KEY-OF-BOUND-DEVICE";
    }

    std::mutex m_lock;
    std::u16string m_base;
    std::u16string m_loginAnswer, m_bindAnswer;  // empty: the library's own answers
    std::u16string m_accessKey = u"KEY-OF-BOUND-DEVICE";
    std::deque<std::u16string> m_requests;
    std::set<std::string> m_bound;
    bool m_hold = false;

private:
    std::u16string loginAnswer(const std::u16string& request) {
        std::lock_guard guard(m_lock);
        if (!m_loginAnswer.empty())
            return m_loginAnswer;
        const std::string account = jsonValue(narrow(request), "Account");
        if (m_bound.count(account))
            return u"{\"ErrorCode\":\"0\",\"ErrorMessage\":\"\",\"Accesskey\":\"" + m_accessKey +
                   u"\"}";
        return u"{\"ErrorCode\":\"-3\",\"ErrorMessage\":\"Device not bound\"}";
    }

    std::u16string bindAnswer(const std::u16string& request) {
        std::lock_guard guard(m_lock);
        if (!m_bindAnswer.empty())
            return m_bindAnswer;
        const std::string json = narrow(request);
        const std::string otp = jsonValue(json, "OTP");
        if (otp.empty() || otp == "000000")
            return u"{\"ErrorCode\":\"-5\",\"ErrorMessage\":\"Invalid OTP\"}";
        m_bound.insert(jsonValue(json, "Account"));
        return u"{\"ErrorCode\":\"0\",\"ErrorMessage\":\"\"}";
    }

    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::thread m_worker;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
};

Library& library() {
    static Library instance;
    return instance;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void InitDLL(const char16_t* baseAddress) {
    std::u16string base = fromWide(baseAddress);
    while (!base.empty() && (base.back() == u' ' || base.back() == u'\t'))
        base.pop_back();
    while (!base.empty() && (base.front() == u' ' || base.front() == u'\t'))
        base.erase(base.begin());
    library().start(base + u"/");
}

__attribute__((visibility("default"))) void InitLogin(const char16_t* request,
                                                      HalvikCallback callback, void* data) {
    if (library().started())
        library().queue(false, fromWide(request), callback, data);
}

__attribute__((visibility("default"))) void BindDevice(const char16_t* request,
                                                       HalvikCallback callback, void* data) {
    if (library().started())
        library().queue(true, fromWide(request), callback, data);
}

// --- test control ---

__attribute__((visibility("default"))) void FakeHalvikReset() {
    library().reset();
}

// Fixed answers (nullptr or empty: the library's own again).
__attribute__((visibility("default"))) void FakeHalvikSetAnswers(const char16_t* login,
                                                                 const char16_t* bind) {
    std::lock_guard guard(library().m_lock);
    library().m_loginAnswer = fromWide(login);
    library().m_bindAnswer = fromWide(bind);
}

// Requests are still recorded but never answered while held.
__attribute__((visibility("default"))) void FakeHalvikHold(int hold) {
    std::lock_guard guard(library().m_lock);
    library().m_hold = hold != 0;
}

__attribute__((visibility("default"))) void FakeHalvikBind(const char16_t* account) {
    std::lock_guard guard(library().m_lock);
    library().m_bound.insert(narrow(fromWide(account)));
}

__attribute__((visibility("default"))) int FakeHalvikRequestCount() {
    std::lock_guard guard(library().m_lock);
    return int(library().m_requests.size());
}

// Copies request `index` (or the base address for -1) into the buffer; returns its length.
__attribute__((visibility("default"))) int FakeHalvikRequest(int index, char16_t* buffer,
                                                             int size) {
    std::lock_guard guard(library().m_lock);
    std::u16string text;
    if (index < 0)
        text = library().m_base;
    else if (index < int(library().m_requests.size()))
        text = library().m_requests[size_t(index)];
    if (buffer && size > 0) {
        const size_t n = std::min(text.size(), size_t(size - 1));
        text.copy(buffer, n);
        buffer[n] = 0;
    }
    return int(text.size());
}

}  // extern "C"
