#pragma once

#include "rtDialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

namespace kx2test {

// Answers the program's dialogs for the life of a test scope, instead of showing them. Results
// come from a queue (one per dialog, in order) or from a function; every request is kept so the
// test can check texts, types and buttons. A dialog beyond the queue, with no function set, is
// a test failure and gets the answer an unattended run would give. The hook that was installed
// before is put back on destruction.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::initializer_list<int> answers = {});
    explicit DialogAnswerer(std::function<int(const rt::DialogRequest&)> answer);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    void queue(int result) { m_answers.push_back(result); }
    void setAnswer(std::function<int(const rt::DialogRequest&)> answer) {
        m_answer = std::move(answer);
    }

    const QList<rt::DialogRequest>& requests() const { return m_requests; }
    int count() const { return static_cast<int>(m_requests.size()); }
    QStringList texts() const;
    QString lastText() const { return m_requests.isEmpty() ? QString() : m_requests.last().text; }
    int pending() const { return static_cast<int>(m_answers.size()); }  // answers not yet used

private:
    int answer(const rt::DialogRequest& request);

    std::deque<int> m_answers;
    std::function<int(const rt::DialogRequest&)> m_answer;
    QList<rt::DialogRequest> m_requests;
    rt::DialogHook m_previous;
};

}  // namespace kx2test
