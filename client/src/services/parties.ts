import {
  addDoc,
  collection,
  doc,
  getDoc,
  getDocs,
  increment,
  onSnapshot,
  query,
  serverTimestamp,
  Timestamp,
  type Unsubscribe,
  updateDoc,
  where,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import {
  type AudienceLimit,
  latestStartFirst,
  mergePartyIds,
  type NewPartyRecord,
  type Party,
  partyOf,
  type ReminderRecord,
} from "../records/party";
import type { UserRecord } from "../records/user";

import { callFunction, type PageResult } from "./callables";

// The party records and their subcollections; document paths of the party views are built here.

type OnError = (error: Error) => void;

/** The statuses of the list's first two tabs. */
export type ListedStatus = "live" | "scheduled";

function partyRef(partyId: string) {
  return doc(db, "listeningParties", partyId);
}

function reminderRef(partyId: string, uid: string) {
  return doc(db, "listeningParties", partyId, "reminders", uid);
}

function ticketRef(uid: string, partyId: string) {
  return doc(db, "users", uid, "purchasedParties", partyId);
}

/** The parties of one status, latest start first, now and after every change. */
export function listenToParties(
  status: ListedStatus,
  onChange: (parties: Party[]) => void,
  onError: OnError,
): Unsubscribe {
  // Sorted here rather than by the query, which would leave out a party without a start.
  return onSnapshot(
    query(collection(db, "listeningParties"), where("status", "==", status)),
    (snapshot) => {
      const parties = snapshot.docs.map((entry) => partyOf(entry.id, entry.data() ?? {}));
      onChange(latestStartFirst(parties));
    },
    onError,
  );
}

/** The party record, null while it does not exist. */
export function listenToParty(
  partyId: string,
  onChange: (party: Party | null) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    partyRef(partyId),
    (snapshot) => {
      const data = snapshot.data();
      onChange(data ? partyOf(partyId, data) : null);
    },
    onError,
  );
}

/** Whether `uid` holds a ticket for the party, now and after every change. */
export function listenToTicket(
  uid: string,
  partyId: string,
  onChange: (held: boolean) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(ticketRef(uid, partyId), (snapshot) => onChange(snapshot.exists()), onError);
}

/** Whether `uid` asked to be reminded of the party, now and after every change. */
export function listenToReminder(
  uid: string,
  partyId: string,
  onChange: (set: boolean) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(reminderRef(partyId, uid), (snapshot) => onChange(snapshot.exists()), onError);
}

async function partyIdsIn(uid: string, subcollection: string): Promise<string[]> {
  const snapshot = await getDocs(collection(db, "users", uid, subcollection));
  return snapshot.docs.map((entry) => entry.id);
}

/**
 * The parties `uid` holds a ticket for or took part in: the ticket ids, then the participation
 * ids, each party once, read one after the other; a party that no longer exists is skipped.
 */
export async function readTicketParties(uid: string): Promise<Party[]> {
  const tickets = await partyIdsIn(uid, "purchasedParties");
  const participations = await partyIdsIn(uid, "participatedInParties");
  const parties: Party[] = [];
  for (const partyId of mergePartyIds(tickets, participations)) {
    const data = (await getDoc(partyRef(partyId))).data();
    if (data) parties.push(partyOf(partyId, data));
  }
  return parties;
}

/**
 * Turns the reminder on when `uid` has none, else off, in one commit with `waitingCount`
 * moved by one: the access rules accept the two only together.
 */
export async function toggleReminder(uid: string, partyId: string): Promise<void> {
  const reminder = reminderRef(partyId, uid);
  const isSet = (await getDoc(reminder)).exists();
  const batch = writeBatch(db);
  if (isSet) {
    batch.delete(reminder);
  } else {
    const record: ReminderRecord = { createdAt: Timestamp.now() };
    batch.set(reminder, { ...record });
  }
  batch.update(partyRef(partyId), { waitingCount: increment(isSet ? -1 : 1) });
  await batch.commit();
}

/** What the creation form decides about a new party. */
export interface NewPartyInput {
  title: string;
  promotionText: string;
  /** The start, from the form's local date and time. */
  startsAt: Date;
  /** In the order they were selected. */
  trackIds: string[];
  freeForAll: boolean;
  /** Euros; 0 for a free party. */
  price: number;
  peopleMax: AudienceLimit;
}

/** The record of a new party of `creator`; rejects a start that is no valid date. */
export function newPartyRecord(input: NewPartyInput, creator: UserRecord): NewPartyRecord {
  return {
    title: input.title,
    artistID: creator.uid,
    coHostIDs: [],
    status: "scheduled",
    partyDate: Timestamp.fromDate(input.startsAt),
    createdAt: serverTimestamp(),
    trackIds: input.trackIds,
    currentTrackIndex: 0,
    trackStartedAt: null,
    playbackState: "idle",
    voiceEnabled: false,
    voice: { provider: "agora", token: "" },
    imageURL: creator.profileImageURL,
    promotionText: input.promotionText,
    freeForAll: input.freeForAll,
    peopleMax: input.peopleMax,
    price: input.price,
    purchaseCount: 0,
    genre: creator.genre,
    genre_lower: creator.genre.toLowerCase(),
  };
}

/** Adds a party of `creator`; answers its generated id. */
export async function createParty(input: NewPartyInput, creator: UserRecord): Promise<string> {
  const record = newPartyRecord(input, creator);
  const added = await addDoc(collection(db, "listeningParties"), { ...record });
  return added.id;
}

export async function cancelParty(partyId: string): Promise<void> {
  await updateDoc(partyRef(partyId), { status: "cancelled" });
}

/** Asks the service to start the party; the party record turns "live". */
export async function startParty(partyId: string): Promise<void> {
  await callFunction("startListeningPartyV2", { partyId });
}

/** Asks the service to admit the signed-in user; rejects when it refuses. */
export async function joinParty(partyId: string): Promise<void> {
  await callFunction("joinListeningPartyV2", { partyId });
}

/** The service's answer naming the ticket checkout page; read it through `pageUrlOf`. */
export function requestTicketCheckout(partyId: string): Promise<PageResult | null> {
  return callFunction("createPartyCheckoutSessionV2", { partyId });
}
