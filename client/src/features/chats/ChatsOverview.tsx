import { useNavigate } from "react-router-dom";

import { askUser, reportFailure, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { deleteChat, deleteChatAndMessages } from "../../services/chats";

import { pictureOf } from "./pictureOf";
import { statusLineOf } from "./statusLine";
import { type ListedChat, useChatList } from "./useChatList";
import { usePeerActivity } from "./usePeerActivity";
import "./Chats.css";

async function deleteOnlyChat(me: string, other: string) {
  if (!askUser("Delete entire chat?", "Choose:\n- OK: Only Chat\n- Cancel: Cancel")) return;
  try {
    await deleteChat(me, other);
    showNotice("Chat deleted.");
  } catch (error) {
    reportFailure("Failed to delete chat.", { prefix: "Error deleting chat:", cause: error });
  }
}

async function deleteWithMessages(me: string, other: string) {
  if (!askUser("Delete chat and ALL messages? This is permanent!")) return;
  try {
    await deleteChatAndMessages(me, other);
    showNotice("Chat and all messages deleted.");
  } catch (error) {
    reportFailure("Failed to delete chat and messages.", {
      prefix: "Error deleting chat and messages:",
      cause: error,
    });
  }
}

/** The user's conversations, newest first, with who is typing or recording right now. */
export default function ChatsOverview() {
  const navigate = useNavigate();
  const me = useAuth().user?.uid ?? null;
  const listed = useChatList(me);
  const activity = usePeerActivity(me, listed?.map(({ chat }) => chat.otherUid) ?? []);

  function card({ chat, user }: ListedChat) {
    const other = chat.otherUid;
    return (
      <li key={other} className="chats-card" onClick={() => navigate(`/communities/chat/${other}`)}>
        <img src={pictureOf(user)} alt="" />
        <div className="chats-card-text">
          <span className="chats-card-name">{user.name}</span>
          <span className={chat.hasSeen ? "chats-status" : "chats-status chats-status-unread"}>
            {statusLineOf(chat, activity.get(other))}
          </span>
        </div>
        <button
          type="button"
          onClick={(event) => {
            event.stopPropagation();
            if (me) void deleteOnlyChat(me, other);
          }}
        >
          Delete
        </button>
        <button
          type="button"
          onClick={(event) => {
            event.stopPropagation();
            if (me) void deleteWithMessages(me, other);
          }}
        >
          Delete All
        </button>
      </li>
    );
  }

  return (
    <div className="chats">
      <button type="button" className="chats-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>Chats</h1>
      {listed?.length === 0 && <p className="chats-empty">No chats available.</p>}
      <ul className="chats-list">{listed?.map(card)}</ul>
    </div>
  );
}
