import { useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { isPublishable, kMaxAnswers, kMinAnswers } from "../models/vote";
import { createVote } from "../services/votes";

import "../components/InnerCircle.css";
import "../components/Votes.css";

/** The artist asks the premium fans a question with two to six answers. */
export default function VoteCreatePage() {
  const { artistId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [question, setQuestion] = useState("");
  const [answers, setAnswers] = useState<string[]>(["", ""]);
  const [saving, setSaving] = useState(false);

  if (uid !== artistId) return <p className="ic-page ic-content">Not allowed.</p>;

  function setAnswer(at: number, text: string) {
    setAnswers((shown) => shown.map((answer, index) => (index === at ? text : answer)));
  }

  async function publish() {
    setSaving(true);
    try {
      await createVote(artistId, question, answers);
      navigate(`/inner-circle/${artistId}`);
    } catch (error) {
      reportFailure(error instanceof Error && error.message ? error.message : "Failed", {
        prefix: "Vote create failed:",
        cause: error,
      });
      setSaving(false);
    }
  }

  return (
    <div className="ic-page">
      <div className="ic-content ic-form">
        <h1>Create Vote</h1>
        <label>
          Question
          <input value={question} onChange={(event) => setQuestion(event.target.value)} />
        </label>
        <fieldset className="ic-vote-list">
          <legend>Options</legend>
          {answers.map((answer, index) => (
            <div key={index} className="ic-vote-field">
              <input
                aria-label={`Option ${index + 1}`}
                value={answer}
                onChange={(event) => setAnswer(index, event.target.value)}
              />
              {answers.length > kMinAnswers && (
                <button
                  type="button"
                  aria-label={`Remove option ${index + 1}`}
                  onClick={() => setAnswers((shown) => shown.filter((_, at) => at !== index))}
                >
                  –
                </button>
              )}
            </div>
          ))}
          {answers.length < kMaxAnswers && (
            <button type="button" onClick={() => setAnswers((shown) => [...shown, ""])}>
              + Add option
            </button>
          )}
        </fieldset>
        <div className="ic-form-buttons">
          <button type="button" onClick={() => navigate(-1)}>
            Cancel
          </button>
          <button
            type="button"
            className="ic-primary"
            disabled={saving || !isPublishable(question, answers)}
            onClick={() => void publish()}
          >
            {saving ? "Saving…" : "Publish"}
          </button>
        </div>
      </div>
    </div>
  );
}
