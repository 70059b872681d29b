#include "platform/telnet.h"

#include <libtelnet.h>

namespace {

// What the driver agrees to: it echoes and suppresses go-ahead itself and wants
// the caller to suppress go-ahead, and 8-bit data both ways, so that CP437 or
// UTF-8 bytes pass any client unchanged. libtelnet refuses every other option.
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

void TakeData(Telnet* t, const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    char c = data[i];
    // Enter arrives as CR NUL or CR LF on a telnet line: the second byte is
    // part of the same key.
    if (t->afterCr && (c == '\0' || c == '\n')) {
      t->afterCr = false;
      continue;
    }
    t->afterCr = c == '\r';
    t->keys.push_back(c);
  }
}

// libtelnet reports through this handler; it only collects bytes.
void OnEvent(telnet_t*, telnet_event_t* event, void* userData) {
  Telnet* t = static_cast<Telnet*>(userData);
  switch (event->type) {
    case TELNET_EV_DATA:
      TakeData(t, event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      t->wire.append(event->data.buffer, event->data.size);
      break;
    default:
      // Commands, negotiation results and protocol errors never become keys.
      break;
  }
}

telnet_t* Tracker(Telnet* t) { return static_cast<telnet_t*>(t->tracker); }

}  // namespace

void TelnetStart(Telnet* t) {
  TelnetEnd(t);
  t->afterCr = false;
  t->tracker = telnet_init(Options, OnEvent, 0, t);
  if (t->tracker == nullptr) return;
  // Harmless to a connection a BBS has negotiated already: a client answers
  // no offer of what it has agreed to.
  telnet_negotiate(Tracker(t), TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(Tracker(t), TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(Tracker(t), TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(Tracker(t), TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(Tracker(t), TELNET_DO, TELNET_TELOPT_BINARY);
}

void TelnetEnd(Telnet* t) {
  if (t->tracker != nullptr) telnet_free(Tracker(t));
  t->tracker = nullptr;
}

void TelnetReceive(Telnet* t, const char* data, size_t size) {
  if (t->tracker == nullptr) {
    TakeData(t, data, size);
    return;
  }
  telnet_recv(Tracker(t), data, size);
}

void TelnetSend(Telnet* t, const char* data, size_t size) {
  if (t->tracker == nullptr) {
    t->wire.append(data, size);
    return;
  }
  // telnet_send doubles IAC (255); it changes no line ends.
  telnet_send(Tracker(t), data, size);
}
