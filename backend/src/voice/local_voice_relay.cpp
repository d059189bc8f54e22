/*
 * Wires the party registry's change callback to the relay's single io_context thread. It hands
 * each upgraded socket to a VoiceSession sharing one context. Stop runs only once: it detaches the
 * callback, closes the channels on the relay thread, then stops the thread and joins it.
 */
#include "voice/local_voice_relay.h"

#include <boost/asio/post.hpp>
#include <future>

namespace lyravine::voice {

LocalVoiceRelay::LocalVoiceRelay(docs::Database& database, Clock& clock,
                                 const auth::CallerResolver& resolve_caller)
    : registry_(PartyVoiceRegistry::Create(database)),
      channels_(io_context_, registry_, clock),
      session_context_{resolve_caller, channels_, clock},
      work_(boost::asio::make_work_guard(io_context_)) {
  // Commits arrive on the writer thread; the channels live on the relay's.
  registry_->SetOnChanged([this](const std::string& party_id) {
    // The callback only posts, so the writer thread never blocks. OnPartyChanged runs on the relay
    // thread.
    boost::asio::post(io_context_, [this, party_id] { channels_.OnPartyChanged(party_id); });
  });
  // The thread starts last, after every member it uses is built.
  thread_ = std::thread([this] { io_context_.run(); });
}

LocalVoiceRelay::~LocalVoiceRelay() { Stop(); }

void LocalVoiceRelay::Serve(boost::asio::ip::tcp::socket socket, http::UpgradeRequest upgrade) {
  std::make_shared<VoiceSession>(std::move(socket), session_context_)->Run(std::move(upgrade));
}

void LocalVoiceRelay::Stop() {
  // call_once makes the destructor's Stop do nothing after an explicit Stop.
  std::call_once(stopped_, [this] {
    // Cleared first, so no commit posts work after the channels close.
    registry_->SetOnChanged(nullptr);
    // Connections hear why they end before the thread stops.
    std::promise<void> closed;
    // Capturing the local promise by reference holds, since this thread waits on it below.
    boost::asio::post(io_context_, [this, &closed] {
      channels_.CloseAll();
      closed.set_value();
    });
    closed.get_future().wait();
    // Dropping the work guard before stop() lets run() return once the queue is empty.
    work_.reset();
    io_context_.stop();
    thread_.join();
  });
}

}  // namespace lyravine::voice
