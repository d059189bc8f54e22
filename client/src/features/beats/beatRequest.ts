import { askUser, reportFailure, showNotice } from "../../components/alerts";
import type { Beat } from "../../records/beat";
import type { UserRecord } from "../../records/user";
import { writeBeatRequest } from "../../services/beats";
import { startGoldCheckout } from "../../services/payments";
import { readUser } from "../../services/users";

export const kRequestSent = "✅ Deine Anfrage wurde erfolgreich verschickt.";
export const kRequestFailed = "❌ Die Anfrage konnte nicht verschickt werden.";

export function goldMemberQuestion(beat: Beat): string {
  return `${beat.producer} will be able to see your e-mail address to contact you. Proceed?`;
}

export function goldOfferQuestion(beat: Beat): string {
  return `You have to have a Gold membership, to send a request for "${beat.title}". It's only 5€/month. Proceed?`;
}

/** Asks a Gold member, then sends the request with the name and address of a fresh read. */
async function sendAsGoldMember(uid: string, beat: Beat): Promise<void> {
  if (!askUser(goldMemberQuestion(beat))) return;
  try {
    const sender = await readUser(uid);
    if (!sender) throw new Error("the sender has no user record");
    await writeBeatRequest(sender, beat);
    showNotice(kRequestSent);
  } catch (error) {
    reportFailure(kRequestFailed, { prefix: "❌ Beat request error:", cause: error });
  }
}

/**
 * "Send Request" for `sender`'s record as the view read it. A Gold member is asked and sends;
 * anyone else is offered Gold, whose checkout window opens within this click (call it straight
 * from the click). Once that window closes the record is read again: `onSenderRead` gets it and,
 * when the payment made the user Gold, the request goes on as for a Gold member. Only the
 * payment service grants Gold; declining sends nothing.
 */
export function requestBeat(
  sender: UserRecord,
  beat: Beat,
  onSenderRead: (sender: UserRecord) => void,
): void {
  if (sender.isGoldMember) {
    void sendAsGoldMember(sender.uid, beat);
    return;
  }
  if (!askUser(goldOfferQuestion(beat))) return;
  void startGoldCheckout(() => {
    void readUser(sender.uid).then(
      (fresh) => {
        if (!fresh) return;
        onSenderRead(fresh);
        if (fresh.isGoldMember) void sendAsGoldMember(fresh.uid, beat);
      },
      (error: unknown) => console.error("❌ User record error:", error),
    );
  });
}
