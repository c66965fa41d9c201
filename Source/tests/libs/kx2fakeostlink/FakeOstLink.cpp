// A security agent that links nothing: each entry appends "name(arguments)" to a call log
// that the test reads back, and the status is whatever the test last set.

#include <string>

namespace {

std::string calls;
int status = 0;
int relinkStatus = 1;

void record(const std::string& entry) {
    calls += entry;
    calls += '\n';
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string("<null>");
}

}  // namespace

extern "C" {

// --- the agent's entries ---

void zevor_ostlink_reset() {
    record("reset()");
}

void zevor_ostlink_initialize(const char* timeOut) {
    record("initialize(" + text(timeOut) + ")");
}

void zevor_ostlink_set_server(const char* server) {
    record("set_server(" + text(server) + ")");
}

void zevor_ostlink_set_username(const char* name) {
    record("set_username(" + text(name) + ")");
}

void zevor_ostlink_set_passwd(const char* password) {
    record("set_passwd(" + text(password) + ")");
}

void zevor_ostlink_set_proxy(const char* protocol, const char* address) {
    record("set_proxy(" + text(protocol) + "," + text(address) + ")");
}

#ifndef FAKE_OSTLINK_PARTIAL
void zevor_ostlink_set_proxy_userName(const char* name) {
    record("set_proxy_userName(" + text(name) + ")");
}
#endif

void zevor_ostlink_set_proxy_password(const char* password) {
    record("set_proxy_password(" + text(password) + ")");
}

void zevor_ostlink_link(int shellMode, int flag) {
    record("link(" + std::to_string(shellMode) + "," + std::to_string(flag) + ")");
}

void zevor_ostlink_relink(int shellMode, int flag) {
    record("relink(" + std::to_string(shellMode) + "," + std::to_string(flag) + ")");
    status = relinkStatus;
}

#ifndef FAKE_OSTLINK_PARTIAL
int zevor_ostlink_get_status() {
    record("get_status()");
    return status;
}

void zevor_ostlink_port_forward(const char* mapping) {
    record("port_forward(" + text(mapping) + ")");
}

void zevor_ostlink_exit() {
    record("exit()");
}
#endif

// --- control for the tests ---

const char* fakeostlink_calls() {
    return calls.c_str();
}

void fakeostlink_reset(int newStatus, int newRelinkStatus) {
    calls.clear();
    status = newStatus;
    relinkStatus = newRelinkStatus;
}

void fakeostlink_set_status(int newStatus) {
    status = newStatus;
}

}  // extern "C"
