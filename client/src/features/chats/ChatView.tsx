import { useEffect, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { UserRecord } from "../../records/user";
import { isSendable, markSeen, sendMessage } from "../../services/chats";
import { readUser } from "../../services/users";

import { useConversation } from "./useConversation";
import { usePeerActivity } from "./usePeerActivity";
import { useTypingFlag } from "./useTypingFlag";
import { useVoiceMemo } from "./useVoiceMemo";
import "./Chats.css";

async function loadOtherUser(uid: string): Promise<UserRecord | null> {
  try {
    const user = await readUser(uid);
    if (!user) console.error("Other user not found!");
    return user;
  } catch (error) {
    console.error("Error loading chat partner:", error);
    return null;
  }
}

/** The conversation with the user `id`: both copies of it, typing, text and voice memos. */
export default function ChatView() {
  const { id: other = "" } = useParams();
  const navigate = useNavigate();
  const { user, ready } = useAuth();
  const me = user?.uid ?? null;
  const [otherUser] = useLoad(other, () => loadOtherUser(other));
  const messages = useConversation(me, other);
  const peerTyping = usePeerActivity(me, [other]).get(other)?.isTyping === true;
  const keystroke = useTypingFlag(me, other);
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);
  const area = useRef<HTMLDivElement>(null);
  const shown = me !== null && otherUser != null;
  const incoming = messages.filter((message) => message.senderID === other).length;

  async function send(typed: string, audioURL?: string): Promise<boolean> {
    if (me === null || !otherUser || !isSendable(typed, audioURL)) return false;
    try {
      await sendMessage({ me, other, text: typed, audioURL });
      console.log("Message sent successfully!");
      return true;
    } catch (error) {
      console.error("Error sending message:", error);
      return false;
    }
  }

  const memo = useVoiceMemo(me, other, async (audioURL) => {
    await send("", audioURL);
  });

  useEffect(() => {
    if (ready && user === null) navigate("/");
  }, [ready, user, navigate]);

  useEffect(() => {
    if (!shown || me === null) return;
    markSeen(me, other).catch((error: unknown) => console.error("Error marking chat seen:", error));
  }, [shown, me, other, incoming]);

  useEffect(() => {
    const list = area.current;
    list?.scrollTo({ top: list.scrollHeight, behavior: "smooth" });
  }, [messages, shown]);

  if (!shown) return <p className="chats-loading">Loading chat...</p>;

  async function sendText() {
    const typed = text;
    if (!isSendable(typed)) return;
    setSending(true);
    // A failed send keeps the text, so nothing typed is lost.
    if (await send(typed)) setText((current) => (current === typed ? "" : current));
    setSending(false);
  }

  return (
    <div className="chats chat-view">
      <button type="button" className="chats-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>{`Chat with ${otherUser.name}`}</h1>
      <div className="chat-messages" ref={area}>
        {messages.map((message) => (
          <div
            key={message.id}
            className={message.senderID === me ? "chat-message chat-own" : "chat-message"}
          >
            {message.isAudioMessage && message.audioURL !== null ? (
              <audio controls src={message.audioURL} />
            ) : (
              message.message
            )}
          </div>
        ))}
      </div>
      <textarea
        className="chat-input"
        placeholder="Type your message..."
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          keystroke();
        }}
      />
      <div className="chat-controls">
        <button type="button" disabled={sending} onClick={() => void sendText()}>
          Send
        </button>
        <button type="button" disabled={memo.recording} onClick={memo.record}>
          🎙️ Record
        </button>
      </div>
      {peerTyping && <p className="chat-typing">{`${otherUser.name} is typing...`}</p>}
    </div>
  );
}
