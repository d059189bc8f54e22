import { useEffect, useEffectEvent, useState } from "react";

import type { Party } from "../../records/party";
import type { UserRecord } from "../../records/user";
import { listenToParty, listenToReminder, listenToTicket } from "../../services/parties";
import { readUser } from "../../services/users";

export interface PartyPreview {
  /** Undefined until the record has arrived, null while the party does not exist. */
  party: Party | null | undefined;
  /** The host's user record, read again on every change of the party; null until read. */
  host: UserRecord | null;
  /** Undefined until the ticket listener has answered. */
  hasTicket: boolean | undefined;
  reminderSet: boolean;
}

/** A value that belongs to one party and viewer; any other key's value is not shown. */
interface Keyed<T> {
  key: string;
  value: T;
}

function shownFor<T>(keyed: Keyed<T> | null, key: string): T | undefined {
  return keyed?.key === key ? keyed.value : undefined;
}

/** Follows one document's existence for `key` while the view shows it. */
function useExistence(
  key: string | null,
  listen: (onChange: (exists: boolean) => void, onError: (error: Error) => void) => () => void,
  failurePrefix: string,
): boolean | undefined {
  const [exists, setExists] = useState<Keyed<boolean> | null>(null);
  const startListening = useEffectEvent(listen);

  useEffect(() => {
    if (key === null) return;
    return startListening(
      (value) => setExists({ key, value }),
      (error) => console.error(failurePrefix, error),
    );
  }, [key, failurePrefix]);

  return key === null ? undefined : shownFor(exists, key);
}

/**
 * The preview's live data: the party record, the user's ticket and reminder for it, and the
 * host's record. Every listener ends when the view closes or moves to another party.
 */
export function usePartyPreview(partyId: string, uid: string | null): PartyPreview {
  const [party, setParty] = useState<Keyed<Party | null> | null>(null);
  const [host, setHost] = useState<Keyed<UserRecord | null> | null>(null);
  const viewerKey = uid === null ? null : `${partyId}/${uid}`;

  useEffect(
    () =>
      listenToParty(
        partyId,
        (record) => setParty({ key: partyId, value: record }),
        (error) => console.error("❌ Party listener error:", error),
      ),
    [partyId],
  );

  const hasTicket = useExistence(
    viewerKey,
    (onChange, onError) => listenToTicket(uid ?? "", partyId, onChange, onError),
    "❌ Ticket listener error:",
  );
  const reminderSet = useExistence(
    viewerKey,
    (onChange, onError) => listenToReminder(uid ?? "", partyId, onChange, onError),
    "❌ Reminder listener error:",
  );

  const record = shownFor(party, partyId);

  useEffect(() => {
    if (!record) return;
    let current = true;
    const { artistID } = record;
    readUser(artistID).then(
      (user) => {
        if (current) setHost({ key: artistID, value: user });
      },
      (error: unknown) => console.error("❌ Host record error:", error),
    );
    return () => {
      current = false;
    };
  }, [record]);

  return {
    party: record,
    host: record ? (shownFor(host, record.artistID) ?? null) : null,
    hasTicket,
    reminderSet: reminderSet === true,
  };
}
