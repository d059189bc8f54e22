import { doc, getDoc, serverTimestamp, setDoc, updateDoc } from "@lyravine/sdk";

import { db } from "../backend";
import { isFan, type PartyParticipant } from "../records/partyParticipant";

// The stage's writes: hands, who may speak, and the voice switch. The live view listens to the
// participant records (partyLive.ts).

function participantRef(partyId: string, uid: string) {
  return doc(db, "listeningParties", partyId, "participants", uid);
}

/** Raises the own hand when it is down, lowers it when it is up. */
export async function toggleOwnHand(partyId: string, own: PartyParticipant): Promise<void> {
  await updateDoc(participantRef(partyId, own.id), { handRaised: !own.handRaised });
}

/** The host side brings a fan on stage, lowering the hand. */
export async function letSpeak(partyId: string, uid: string): Promise<void> {
  await updateDoc(participantRef(partyId, uid), { canSpeak: true, handRaised: false });
}

/** Takes the right to speak from a fan, or from oneself. */
export async function mute(partyId: string, uid: string): Promise<void> {
  await updateDoc(participantRef(partyId, uid), { canSpeak: false });
}

/** The host side gives itself the right to speak back. */
export async function unmuteSelf(partyId: string, uid: string): Promise<void> {
  await updateDoc(participantRef(partyId, uid), { canSpeak: true });
}

/** Mutes every fan who may speak, all at once; the host side keeps its rights. */
export async function muteAllFans(
  partyId: string,
  participants: readonly PartyParticipant[],
): Promise<void> {
  const speakingFans = participants.filter((entry) => isFan(entry) && entry.canSpeak);
  await Promise.all(speakingFans.map((fan) => mute(partyId, fan.id)));
}

/**
 * Opens the voice channel when `voiceEnabled` is false, else closes it; then puts `uid` on
 * stage as a speaker when opening and mutes the own record when closing. A host side without
 * a participant record gets one, as the artist.
 */
export async function toggleVoice(
  partyId: string,
  uid: string,
  voiceEnabled: boolean,
): Promise<void> {
  const open = !voiceEnabled;
  await updateDoc(doc(db, "listeningParties", partyId), { voiceEnabled: open });
  const own = participantRef(partyId, uid);
  if ((await getDoc(own)).exists()) {
    await updateDoc(own, { canSpeak: open });
  } else {
    await setDoc(own, {
      role: "artist",
      canSpeak: open,
      handRaised: false,
      joinedAt: serverTimestamp(),
    });
  }
}
