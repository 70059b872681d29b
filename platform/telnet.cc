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

// A subnegotiation's bytes past this are dropped before libtelnet sees them:
// past its own buffer it would give up and hand the rest on as data, keys the
// caller never typed. The driver takes no subnegotiation at all.
constexpr size_t SubnegotiationLimit = 256;

// The caller's bytes as far as telnet commands go, as libtelnet reads them.
enum Command {
  InData,
  AfterIac,
  AfterVerb,      // IAC WILL, WONT, DO or DONT: the option follows
  AfterSb,        // IAC SB: the option follows
  InSub,          // the subnegotiation's bytes
  InSubAfterIac,  // an IAC in them, held back until the next byte says what it is
};

constexpr unsigned char Iac = 255, Sb = 250, Se = 240, Will = 251, Dont = 254;

// The state after IAC and `c` outside a subnegotiation.
Command AfterCommand(unsigned char c) {
  if (c >= Will && c <= Dont) return AfterVerb;
  if (c == Sb) return AfterSb;
  return InData;
}

// Appends to `out` what libtelnet is to see of `data`: everything but the
// bytes of a subnegotiation past the limit.
void DropLongSubnegotiation(Telnet* t, const char* data, size_t size, std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (t->command) {
      case InData:
        if (c == Iac) t->command = AfterIac;
        out->push_back(data[i]);
        break;
      case AfterIac:
        t->command = AfterCommand(c);
        out->push_back(data[i]);
        break;
      case AfterVerb:
        t->command = InData;
        out->push_back(data[i]);
        break;
      case AfterSb:
        t->command = InSub;
        t->subBytes = 0;
        out->push_back(data[i]);
        break;
      case InSub:
        if (c == Iac) {
          t->command = InSubAfterIac;
        } else if (t->subBytes < SubnegotiationLimit) {
          ++t->subBytes;
          out->push_back(data[i]);
        }
        break;
      case InSubAfterIac:
        if (c == Iac) {  // an escaped 255 inside the subnegotiation
          t->command = InSub;
          if (t->subBytes < SubnegotiationLimit) {
            ++t->subBytes;
            out->push_back(static_cast<char>(Iac));
            out->push_back(data[i]);
          }
          break;
        }
        // IAC SE ends it; any other command ends it too and counts as itself.
        // libtelnet is handed an IAC SE first all the same: ending one
        // otherwise, it may take the byte after the command for a command.
        t->command = c == Se ? InData : AfterCommand(c);
        out->push_back(static_cast<char>(Iac));
        if (c != Se) {
          out->push_back(static_cast<char>(Se));
          out->push_back(static_cast<char>(Iac));
        }
        out->push_back(data[i]);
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
  t->subBytes = 0;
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
  DropLongSubnegotiation(t, data, size, &bytes);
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
