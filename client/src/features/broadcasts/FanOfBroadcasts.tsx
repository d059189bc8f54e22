import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import {
  type BroadcastAuthor,
  postBroadcast,
  readBroadcastAuthors,
} from "../../services/broadcasts";

import { BroadcastList } from "./BroadcastList";
import { KeyedQueue } from "./keyedQueue";
import { NewBroadcastDialog } from "./NewBroadcastDialog";
import "./FanOfBroadcasts.css";

const kDefaultProfile = "/default-profile.png";

async function loadAuthors(viewer: string): Promise<BroadcastAuthor[]> {
  try {
    return await readBroadcastAuthors(viewer);
  } catch (error) {
    console.error("❌ Fehler beim Laden der Broadcasts:", error);
    return [];
  }
}

interface CardHeadProps {
  author: BroadcastAuthor;
  isViewer: boolean;
  onToggle(): void;
  onAdd(): void;
  onOpenProfile(): void;
}

function CardHead({ author, isViewer, onToggle, onAdd, onOpenProfile }: CardHeadProps) {
  return (
    <div className="broadcast-card-head" onClick={onToggle}>
      <img
        className="broadcast-card-picture"
        src={author.profileImageURL || kDefaultProfile}
        alt=""
      />
      <div className="broadcast-card-text">
        <strong>{author.name}</strong>
        <span>
          {author.songs} Songs · {author.fans} Fans
        </span>
      </div>
      <button
        type="button"
        className="broadcast-card-action"
        onClick={(event) => {
          event.stopPropagation();
          if (isViewer) onAdd();
          else onOpenProfile();
        }}
      >
        {isViewer ? "+ Add Broadcast" : "View Profile"}
      </button>
    </div>
  );
}

/** The viewer's own broadcasts and those of the people the viewer supports. */
export default function FanOfBroadcasts() {
  const { user } = useAuth();
  const viewer = user?.uid ?? null;
  const navigate = useNavigate();
  const [authors] = useLoad(viewer, () => loadAuthors(viewer ?? ""));
  const [expanded, setExpanded] = useState<string | null>(null);
  // Bumped after posting, so the viewer's list reads the new broadcast.
  const [postings, setPostings] = useState(0);
  const [reactions] = useState(() => new KeyedQueue());
  const [writing, setWriting] = useState(false);
  const [draft, setDraft] = useState("");

  const send = async () => {
    if (viewer === null || draft.trim() === "") return;
    try {
      await postBroadcast(viewer, draft);
    } catch (error) {
      console.error("❌ Fehler beim Senden des Broadcasts:", error);
      return;
    }
    setWriting(false);
    setDraft("");
    setPostings((count) => count + 1);
  };

  return (
    <div className="broadcasts">
      <h1>Fan Broadcasts</h1>
      <ul className="broadcast-cards">
        {viewer !== null &&
          authors?.map((author) => (
            <li key={author.uid} className="broadcast-card">
              <CardHead
                author={author}
                isViewer={author.uid === viewer}
                onToggle={() => setExpanded((open) => (open === author.uid ? null : author.uid))}
                onAdd={() => setWriting(true)}
                onOpenProfile={() => navigate(`/user/${author.uid}`)}
              />
              {expanded === author.uid && (
                <BroadcastList
                  author={author.uid}
                  viewer={viewer}
                  version={author.uid === viewer ? postings : 0}
                  reactions={reactions}
                />
              )}
            </li>
          ))}
      </ul>
      {writing && (
        <NewBroadcastDialog
          text={draft}
          onChange={setDraft}
          onSend={() => void send()}
          onCancel={() => setWriting(false)}
        />
      )}
    </div>
  );
}
