import { useNavigate, useParams } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { usePlayerActions } from "../../player/PlayerContext";
import {
  type NotificationRecord,
  type NotificationTag,
  notificationTagOf,
} from "../../records/notification";
import type { UserRecord } from "../../records/user";
import { markTagSeen, readNotifications } from "../../services/notifications";
import { readSong } from "../../services/songs";
import { readUser } from "../../services/users";
import { avatarUrl } from "../../utils/avatarUrl";

import { notificationKind } from "./notificationKinds";
import "./Notifications.css";

const kDefaultCover = "/default-cover.jpg";
const kSongMissing = "Song konnte nicht gefunden werden.";

/** Senders and song covers, each read once however many notifications name them. */
interface People {
  senders: Map<string, UserRecord | null>;
  covers: Map<string, string>;
}

/**
 * The notifications filed under `tag` that really are of that kind; opening them marks the
 * kind as seen up to their number. A failed read shows none and marks nothing.
 */
async function loadNotifications(uid: string, tag: NotificationTag): Promise<NotificationRecord[]> {
  let kept: NotificationRecord[];
  try {
    kept = (await readNotifications(uid, tag)).filter((entry) => entry.tag === tag);
  } catch (error) {
    console.error("❌ Fehler beim Laden der Notifications:", error);
    return [];
  }
  try {
    await markTagSeen(uid, tag, kept.length);
  } catch (error) {
    console.error("❌ Fehler beim Speichern des Zählers:", error);
  }
  return kept;
}

async function readSender(uid: string): Promise<UserRecord | null> {
  try {
    return await readUser(uid);
  } catch (error) {
    console.error("❌ Fehler beim Laden des Absenders:", error);
    return null;
  }
}

async function readCover(songID: string): Promise<string> {
  try {
    return (await readSong(songID))?.coverURL ?? "";
  } catch (error) {
    console.error("❌ Fehler beim Laden des Covers:", error);
    return "";
  }
}

async function loadPeople(notifications: readonly NotificationRecord[]): Promise<People> {
  const senderIds = [...new Set(notifications.map((entry) => entry.senderUID))];
  const songIds = [...new Set(notifications.map((entry) => entry.songID))].filter((id) => id);
  const [senders, covers] = await Promise.all([
    Promise.all(senderIds.map(async (id) => [id, await readSender(id)] as const)),
    Promise.all(songIds.map(async (id) => [id, await readCover(id)] as const)),
  ]);
  return { senders: new Map(senders), covers: new Map(covers) };
}

function dateText(entry: NotificationRecord): string {
  return entry.date ? entry.date.toDate().toLocaleString() : "";
}

interface RowProps {
  entry: NotificationRecord;
  people: People | undefined;
  onOpen(): void;
}

function NotificationRow({ entry, people, onOpen }: RowProps) {
  const sender = people?.senders.get(entry.senderUID);
  // Until the senders are read, everyone shows the same neutral initial.
  const name = people === undefined ? "" : sender?.name || "Unknown User";
  const picture = sender?.profileImageURL || avatarUrl(name || "U");
  const cover = entry.songID ? people?.covers.get(entry.songID) || kDefaultCover : null;
  return (
    <li className="notification-entry" onClick={onOpen}>
      <img className="notification-sender" src={picture} alt="" />
      <div className="notification-entry-text">
        <strong>{name}</strong>
        <span>{dateText(entry)}</span>
      </div>
      {cover !== null && <img className="notification-cover" src={cover} alt="" />}
    </li>
  );
}

/** The notifications of one kind, which opening marks as seen. */
export default function SingleNotifications() {
  const { tag: routeTag = "" } = useParams();
  const tag = notificationTagOf(routeTag);
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const navigate = useNavigate();
  const { playSong } = usePlayerActions();
  const key = uid === null ? null : `${uid}/${routeTag}`;
  const [notifications] = useLoad(key, () =>
    uid === null || tag === null ? Promise.resolve([]) : loadNotifications(uid, tag),
  );
  const [people] = useLoad(notifications === undefined ? null : key, () =>
    loadPeople(notifications ?? []),
  );

  const playLikedSong = async (songID: string) => {
    try {
      const song = songID ? await readSong(songID) : null;
      if (song) playSong(song, [song]);
      else reportFailure(kSongMissing);
    } catch (error) {
      console.error("❌ Fehler beim Laden des Songs:", error);
    }
  };

  const open = (entry: NotificationRecord) => {
    if (tag === null) return;
    const click = notificationKind(tag).click;
    if (click === "playSong") void playLikedSong(entry.songID);
    else if (click === "openSender") navigate(`/user/${entry.senderUID}`);
  };

  return (
    <div className="notifications">
      <h1>Notifications</h1>
      <button type="button" className="notifications-back" onClick={() => navigate(-1)}>
        Back
      </button>
      {notifications === undefined ? (
        <p>Loading...</p>
      ) : (
        <ul className="notifications-list">
          {notifications.map((entry) => (
            <NotificationRow
              key={entry.id}
              entry={entry}
              people={people}
              onOpen={() => open(entry)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
