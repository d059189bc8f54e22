import { useNavigate } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import {
  kNotificationTags,
  newNotificationCount,
  type NotificationTag,
} from "../../records/notification";
import { countNotifications } from "../../services/notifications";
import { readUser } from "../../services/users";

import { notificationKind } from "./notificationKinds";
import "./Notifications.css";

interface KindCount {
  tag: NotificationTag;
  total: number;
  fresh: number;
}

/**
 * One read of the seen counters and the service's count of each kind, all at once; a failure
 * shows none.
 */
async function loadCounts(uid: string): Promise<KindCount[]> {
  try {
    const [user, totals] = await Promise.all([
      readUser(uid),
      Promise.all(kNotificationTags.map((tag) => countNotifications(uid, tag))),
    ]);
    const seen = user?.seenCounters ?? [];
    return kNotificationTags.map((tag, index) => {
      const total = totals[index] ?? 0;
      return { tag, total, fresh: newNotificationCount(total, seen[tag] ?? 0) };
    });
  } catch (error) {
    console.error("❌ Fehler beim Laden der Notifications:", error);
    return [];
  }
}

/** How many notifications of each kind the user has, and how many of them are new. */
export default function Notifications() {
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const navigate = useNavigate();
  const [counts] = useLoad(uid, () => loadCounts(uid ?? ""));

  return (
    <div className="notifications">
      <h1>Notifications</h1>
      {counts === undefined ? (
        <p>Loading...</p>
      ) : (
        <ul className="notifications-list">
          {counts.map(({ tag, total, fresh }) => {
            const kind = notificationKind(tag);
            return (
              <li key={tag}>
                <button
                  type="button"
                  className="notifications-row"
                  onClick={() => navigate(`/notifications/${tag}`)}
                >
                  {kind.icon}
                  <span className="notifications-label">{kind.label}</span>
                  {fresh > 0 && <span className="notifications-new">+{fresh}</span>}
                  <span className="notifications-total">{total}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
