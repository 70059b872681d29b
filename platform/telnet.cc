#include "platform/telnet.h"

#include <libtelnet.h>

namespace {

// What the driver agrees to: it echoes and suppresses go-ahead itself and wants
// the caller to suppress go-ahead, and 8-bit data both ways, so that CP437 or
// UTF-8 bytes pass any client unchanged. libtelnet refuses every other option
// the caller offers or asks for (COMPRESS2 among them).
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// The caller's bytes as far as telnet commands go.
enum Command {
  InData,
  AfterIac,       // held back until the next byte says whether a subnegotiation starts
  AfterVerb,      // IAC WILL, WONT, DO or DONT: the option follows
  AfterSb,        // IAC SB: the option follows
  InSub,          // the subnegotiation's bytes
  InSubAfterIac,  // an IAC in them, until the next byte says what it is
};

constexpr unsigned char Iac = 255, Sb = 250, Se = 240, Will = 251, Dont = 254;

// Appends to `out` what libtelnet is to see of `data`: everything but the
// subnegotiations. None of the options the driver agrees to has one, and
// libtelnet acts on some whatever was agreed: IAC SB COMPRESS2 IAC SE would
// have it inflate all that follows into keys. A subnegotiation of any length
// is dropped whole, so none can pass its buffer and come out as data either.
void DropSubnegotiations(Telnet* t, const char* data, size_t size, std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (t->command) {
      case InData:
        if (c == Iac) {
          t->command = AfterIac;
        } else {
          out->push_back(data[i]);
        }
        break;
      case AfterIac:
      case InSubAfterIac:
        if (c == Iac && t->command == InSubAfterIac) {
          t->command = InSub;  // an escaped 255 inside the subnegotiation
        } else if (c == Sb) {
          t->command = AfterSb;
        } else if (c == Se && t->command == InSubAfterIac) {
          t->command = InData;
        } else {
          // Any other command (and in a subnegotiation, ends it) counts as itself.
          t->command = c >= Will && c <= Dont ? AfterVerb : InData;
          out->push_back(static_cast<char>(Iac));
          out->push_back(data[i]);
        }
        break;
      case AfterVerb:
        t->command = InData;
        out->push_back(data[i]);
        break;
      case AfterSb:
        t->command = InSub;
        break;
      case InSub:
        if (c == Iac) t->command = InSubAfterIac;
        break;
    }
  }
}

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
  t->command = InData;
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
  std::string bytes;
  DropSubnegotiations(t, data, size, &bytes);
  telnet_recv(Tracker(t), bytes.data(), bytes.size());
}

void TelnetSend(Telnet* t, const char* data, size_t size) {
  if (t->tracker == nullptr) {
    t->wire.append(data, size);
    return;
  }
  // telnet_send doubles IAC (255); it changes no line ends.
  telnet_send(Tracker(t), data, size);
}
