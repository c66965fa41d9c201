#include "DialogAnswerer.h"

#include <gtest/gtest.h>

namespace kx2test {

DialogAnswerer::DialogAnswerer(std::initializer_list<int> answers) : m_answers(answers) {
    m_previous = rt::setDialogHook([this](const rt::DialogRequest& r) { return answer(r); });
}

DialogAnswerer::DialogAnswerer(std::function<int(const rt::DialogRequest&)> answer)
    : m_answer(std::move(answer)) {
    m_previous = rt::setDialogHook([this](const rt::DialogRequest& r) { return this->answer(r); });
}

DialogAnswerer::~DialogAnswerer() {
    rt::setDialogHook(std::move(m_previous));
}

QStringList DialogAnswerer::texts() const {
    QStringList result;
    for (const rt::DialogRequest& r : m_requests)
        result.append(r.text);
    return result;
}

int DialogAnswerer::answer(const rt::DialogRequest& request) {
    m_requests.append(request);
    if (!m_answers.empty()) {
        const int result = m_answers.front();
        m_answers.pop_front();
        return result;
    }
    if (m_answer)
        return m_answer(request);
    ADD_FAILURE() << "unexpected dialog \"" << request.text.toStdString() << "\" ("
                  << rt::dialogCaption(request).toStdString() << ")";
    return rt::unattendedResult(request);
}

}  // namespace kx2test
