import { useEffect, useRef, useState } from "react";

import { type Tally, tallyAfterChoice, type Vote } from "../models/vote";
import { listenToCurrentVote, readOwnChoice, submitChoice } from "../services/votes";

export interface CurrentVote {
  /** Undefined until the first answer; null when the artist has no vote. */
  vote: Vote | null | undefined;
  /** The tally shown: the stored one, or a fan's choice counted ahead of the store. */
  tally: Tally;
  ownChoice: number | null;
  /** Whether the visitor may choose on the shown vote. */
  canChoose: boolean;
  choose: (index: number) => void;
}

const kNoTally: Tally = { totalVotes: 0, counts: {} };

// Values kept with the key they belong to, so that a new artist or vote never shows old ones.
interface Keyed<T> {
  key: string;
  value: T;
}

function tallyOf(vote: Vote | null): Tally {
  return vote ? { totalVotes: vote.totalVotes, counts: vote.counts } : kNoTally;
}

async function storedChoice(artistId: string, voteId: string, uid: string): Promise<number | null> {
  try {
    return await readOwnChoice(artistId, voteId, uid);
  } catch (error) {
    console.error("Vote choice read failed:", error);
    return null;
  }
}

/**
 * The hub's vote for `uid` (null when signed out): the newest open vote live, else the newest
 * read once and shown closed. A choice shows at once by the counting rule the store uses; the
 * next stored values replace it, and a failed choice goes back to them. Choices are sent one
 * after another so the last one made is the one stored.
 */
export function useCurrentVote(
  artistId: string,
  uid: string | null,
  isOwner: boolean,
): CurrentVote {
  const [current, setCurrent] = useState<Keyed<Vote | null> | null>(null);
  const [shownTally, setShownTally] = useState<Keyed<Tally> | null>(null);
  const [choice, setChoice] = useState<Keyed<number | null> | null>(null);
  const sending = useRef<Promise<void>>(Promise.resolve());

  useEffect(
    () =>
      listenToCurrentVote(
        artistId,
        (vote) => {
          setCurrent({ key: artistId, value: vote });
          setShownTally({ key: `${artistId}/${vote?.id ?? ""}`, value: tallyOf(vote) });
        },
        (error) => console.error("Vote listener failed:", error),
      ),
    [artistId],
  );

  const vote = current?.key === artistId ? current.value : undefined;
  const voteKey = `${artistId}/${vote?.id ?? ""}`;
  const tally = shownTally?.key === voteKey ? shownTally.value : tallyOf(vote ?? null);
  const ownChoice = choice?.key === voteKey ? choice.value : null;
  const voteId = vote?.id ?? null;
  const canChoose = !isOwner && uid !== null && vote?.isActive === true;

  useEffect(() => {
    if (voteId === null || !canChoose || uid === null) return;
    let shown = true;
    void storedChoice(artistId, voteId, uid).then((index) => {
      if (shown) setChoice({ key: `${artistId}/${voteId}`, value: index });
    });
    return () => {
      shown = false;
    };
  }, [artistId, voteId, uid, canChoose]);

  function choose(index: number) {
    if (!canChoose || voteId === null || uid === null || !vote || index === ownChoice) return;
    setShownTally({ key: voteKey, value: tallyAfterChoice(tally, ownChoice, index) });
    setChoice({ key: voteKey, value: index });
    const stored = tallyOf(vote);
    sending.current = sending.current.then(() =>
      submitChoice(artistId, voteId, uid, index).catch(async (error: unknown) => {
        console.error("Vote submit failed:", error);
        // Nothing was stored, so no listener answer will correct the screen: show the store.
        setShownTally({ key: voteKey, value: stored });
        setChoice({ key: voteKey, value: await storedChoice(artistId, voteId, uid) });
      }),
    );
  }

  return { vote, tally, ownChoice, canChoose, choose };
}
